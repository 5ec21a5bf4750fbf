// A shortcut through the most common shape of a block: labels, then one
// attribute per line whose value is a plain literal (quoted text without
// template sequences and with only the simple escapes, true, false, null, a
// number, or a list of those). Such a block is read straight from the bytes, without tokens, and
// built into the tree the general parser builds, node for node and in the
// same order, so that the tree budget counts the same. Any other shape, and
// any mistake, is left to the general parser, which then reads the block
// from its type word as if the shortcut did not exist.
#include <array>
#include <cstddef>
#include <cstring>

#include "base/unicode.h"
#include "hcl/syntax/literal.h"
#include "hcl/syntax/parser_impl.h"

namespace hcl::syntax {

namespace {

// Classes of bytes, looked up once per byte.
enum : uint8_t {
  kNameStart = 1,    // ASCII letters and "_"
  kNameByte = 2,     // and digits and "-"
  kPlainQuoted = 4,  // ASCII that quoted text holds as it is
};
constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (start) t[b] |= kNameStart;
    if (start || (c >= '0' && c <= '9') || c == '-') t[b] |= kNameByte;
    if (b > 0 && b < 0x80 && c != '"' && c != '\\' && c != '$' && c != '%' && c != '\n' && c != '\r')
      t[b] |= kPlainQuoted;
  }
  return t;
}();
bool is(char c, uint8_t cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }

// A plain body holds at most this many attributes; the check for names
// given twice compares each with all before it.
constexpr size_t kMaxPlainAttributes = 64;
// A plain block is read into at most this many pieces (labels and list
// items are the only ones without a bound of their own), so that the
// pieces never take much memory; a longer block goes the general way.
constexpr size_t kMaxPieces = 4096;

// Reads one block from just after its type word into pieces, or says that
// it does not have the plain shape. Reads nothing but the bytes, which end
// with a NUL (they are a std::string's), so no step needs a bounds check
// before it looks at the next byte.
class PlainReader {
 public:
  PlainReader(const std::string& src, std::vector<PlainPiece>& out, PlainTally& tally)
      : begin_(src.c_str()), end_(begin_ + src.size()), out_(out), tally_(tally) {}

  bool block(size_t from) {
    p_ = begin_ + from;
    for (;;) {
      blanks();
      char c = *p_;
      if (c == '{') break;
      if (c == '"') {
        if (!quoted(PlainPiece::QuotedLabel)) return false;
      } else if (is(c, kNameStart)) {
        const char* start = p_;
        if (!name()) return false;
        put(PlainPiece::IdentLabel, start, p_);
      } else {
        return false;
      }
      if (++tally_.labels > kMaxPieces) return false;
    }
    put(PlainPiece::OBrace, p_, p_ + 1);
    ++p_;
    blanks();
    if (*p_ == '}') return close();
    if (!lineEnd()) return false;
    for (;;) {
      blanks();
      if (lineEnd()) continue;
      if (*p_ == '}') return close();
      if (!is(*p_, kNameStart) || names_ == kMaxPlainAttributes || !attribute()) return false;
    }
  }

  size_t end() const { return static_cast<size_t>(p_ - begin_); }

 private:
  [[gnu::always_inline]] void put(PlainPiece::Kind k, const char* start, const char* end) {
    out_.push_back(PlainPiece{k, false, static_cast<uint32_t>(start - begin_), static_cast<uint32_t>(end - begin_)});
  }

  // The loops over bytes step a local pointer: p_ itself might be what a
  // char points at, so the compiler would store it after every step.
  void blanks() {
    const char* p = p_;
    while (*p == ' ' || *p == '\t') ++p;
    p_ = p;
  }

  // A line comment, up to its line break.
  bool comment() {
    if (*p_ != '#' && !(*p_ == '/' && p_[1] == '/')) return false;
    const void* nl = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
    p_ = nl == nullptr ? end_ : static_cast<const char*>(nl);
    return true;
  }
  // The same, leaving the "\r" of a "\r\n" line break to the break.
  void commentToBreak() {
    if (comment() && p_ < end_ && p_[-1] == '\r') --p_;
  }

  // A line break, "\n" or "\r\n"; `start` is where it begins.
  bool lineBreak(const char** start) {
    *start = p_;
    if (*p_ == '\n') {
      ++p_;
      return true;
    }
    if (*p_ == '\r' && p_[1] == '\n') {
      p_ += 2;
      return true;
    }
    return false;
  }

  // Blanks, a comment and the line break that end a line.
  bool lineEnd() {
    const char* at = p_;
    blanks();
    commentToBreak();
    const char* start;
    if (lineBreak(&start)) return true;
    p_ = at;
    return false;
  }

  // Blanks, comments and line breaks, which a list may hold between items.
  void gaps() {
    for (;;) {
      blanks();
      if (comment()) continue;
      const char* start;
      if (!lineBreak(&start)) return;
    }
  }

  // A name of ASCII letters, digits, "_" and "-"; one that goes on with
  // other letters is left to the general parser.
  bool name() {
    const char* p = p_ + 1;
    while (is(*p, kNameByte)) ++p;
    p_ = p;
    return static_cast<unsigned char>(*p) < 0x80;
  }

  // Quoted text without template sequences: no "$" or "%" (which may open
  // one), no line break, valid UTF-8, and only the escapes \\ \" \n \r \t.
  bool quoted(PlainPiece::Kind k) {
    const char* start = p_++;
    bool escaped = false;
    for (;;) {
      const char* p = p_;
      while (is(*p, kPlainQuoted)) ++p;
      p_ = p;
      char c = *p_;
      if (c == '"') break;
      if (c == '\\') {
        char e = p_[1];
        if (e != '\\' && e != '"' && e != 'n' && e != 'r' && e != 't') return false;
        escaped = true;
        p_ += 2;
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        size_t len = 0;
        if (base::decodeRune(std::string_view(p_, static_cast<size_t>(end_ - p_)), &len) < 0) return false;
        p_ += len;
      } else if (c == '\0' && p_ < end_) {
        ++p_;  // a NUL byte is text like any other
      } else {
        return false;
      }
    }
    ++p_;
    put(k, start, p_);
    out_.back().escaped = escaped;
    if (k == PlainPiece::QuotedLabel) tally_.labelBytes += static_cast<size_t>(p_ - start);
    if (k == PlainPiece::Text) {
      size_t bytes = static_cast<size_t>(p_ - start);
      ++tally_.texts;
      tally_.textBytes += bytes;
      tally_.longestText = std::max(tally_.longestText, bytes - 2);
    }
    return true;
  }

  bool value(bool inList) {
    char c = *p_;
    const char* start = p_;
    if (c == '"') {
      tally_.exprs += 2;  // the template and its literal
      return quoted(PlainPiece::Text);
    }
    ++tally_.exprs;
    if (c == '[' && !inList) return list();
    if (c >= '0' && c <= '9') {
      std::string_view all(begin_, static_cast<size_t>(end_ - begin_));
      p_ = begin_ + numberEnd(all, static_cast<size_t>(p_ - begin_));
      put(PlainPiece::Number, start, p_);
      return validNumber(std::string_view(start, static_cast<size_t>(p_ - start)));
    }
    if (!is(c, kNameStart) || !name()) return false;
    std::string_view word(start, static_cast<size_t>(p_ - start));
    if (word == "true")
      put(PlainPiece::True, start, p_);
    else if (word == "false")
      put(PlainPiece::False, start, p_);
    else if (word == "null")
      put(PlainPiece::Null, start, p_);
    else
      return false;
    return true;
  }

  bool list() {
    put(PlainPiece::OBrack, p_, p_ + 1);
    ++p_;
    size_t items = 0;
    gaps();
    while (*p_ != ']') {
      if (out_.size() > kMaxPieces || !value(true)) return false;
      ++items;
      gaps();
      if (*p_ == ',') {
        ++p_;
        gaps();
      } else if (*p_ != ']') {
        return false;
      }
    }
    put(PlainPiece::CBrack, p_, p_ + 1);
    ++p_;
    ++tally_.lists;
    tally_.listItems += items;
    tally_.longestList = std::max(tally_.longestList, items);
    return true;
  }

  // `name = value` and the end of its line.
  bool attribute() {
    const char* start = p_;
    if (!name()) return false;
    std::string_view written(start, static_cast<size_t>(p_ - start));
    // A name given twice is reported by the general parser.
    for (size_t k = 0; k < names_; ++k)
      if (std::string_view(names[k].at, names[k].size) == written) return false;
    names[names_++] = Name{start, written.size()};
    put(PlainPiece::Name, start, p_);
    blanks();
    if (*p_ != '=' || p_[1] == '=' || p_[1] == '>') return false;
    put(PlainPiece::Equals, p_, p_ + 1);
    ++p_;
    blanks();
    ++tally_.attrs;
    return value(false) && lineEnd();
  }

  // The closing brace and the end of the block's line, which may also be
  // the end of the input.
  bool close() {
    put(PlainPiece::CBrace, p_, p_ + 1);
    ++p_;
    blanks();
    commentToBreak();
    if (p_ >= end_) {
      put(PlainPiece::LineEnd, end_, end_);
      return true;
    }
    const char* start;
    if (!lineBreak(&start)) return false;
    put(PlainPiece::LineEnd, start, p_);
    return true;
  }

  const char* begin_;
  const char* end_;
  const char* p_ = nullptr;
  std::vector<PlainPiece>& out_;
  PlainTally& tally_;
  // The body's attribute names so far (left uninitialised: set before read).
  struct Name {
    const char* at;
    size_t size;
  };
  Name names[kMaxPlainAttributes];
  size_t names_ = 0;
};

}  // namespace

Block* Parser::plainBlock() {
  if ((shortcut_ != nullptr && !shortcut_->use) || !haveCur_ || cur_.type != Tok::Ident || recovery_ ||
      tooDeepReported_ || depth_ + 4 > limits::kMaxNesting || !scanner_.atTopLevel())
    return nullptr;
  // Only a block is tried: after its type word comes a label or a brace.
  const char* after = file_.bytes.c_str() + cur_.end;
  while (*after == ' ' || *after == '\t') ++after;
  if (*after != '{' && *after != '"' && !is(*after, kNameStart)) return nullptr;
  // A file whose blocks are seldom plain (fewer than one in four) stops
  // trying: each vain attempt reads a block once more.
  if (plainTried_ >= kPlainTrial && plainTaken_ * 4 < plainTried_) return nullptr;
  ++plainTried_;
  plain_.clear();
  PlainTally tally;
  PlainReader reader(file_.bytes, plain_, tally);
  if (!reader.block(cur_.end)) return nullptr;
  // The most the tree's budget can count more once the block is built
  // (nodes, the arena's texts and lists, the index of names, the peaks of
  // the scratch stacks); a block that might reach the budget is left to the
  // general parser, which says where it did.
  constexpr size_t kWord = 8, kLabel = 24, kNode = 128;
  const size_t lists = tally.lists + tally.texts + 4;
  const size_t listBytes = (tally.listItems + tally.texts + tally.attrs) * kWord + tally.labels * kLabel +
                           tally.textBytes + tally.labelBytes;
  const size_t scratch = 64 + tally.longestText +
                         (items_.size() + tally.longestList + 1 + attrs_.size() + tally.attrs) * kWord +
                         (labelValues_.size() + tally.labels) * kLabel;
  const size_t growth = (tally.exprs + tally.attrs + 1) * kNode + tally.attrs * 64 + file_.arena->spareBytes() +
                        2 * listBytes + lists * alignof(std::max_align_t) + 3 * scratch;
  if (treeHeld() + growth > treeBudget_) return nullptr;
  Token type = cur_;
  Block* block = buildPlainBlock(type);
  haveCur_ = false;
  scanner_.resume(reader.end());
  ++plainTaken_;
  if (shortcut_ != nullptr) ++shortcut_->taken;
  return block;
}

// Builds the tree as finishBlock, parseBody, finishAttribute, parseTuple and
// parseTemplate do, in their order and through the same helpers.
Block* Parser::buildPlainBlock(const Token& type) {
  const PlainPiece* p = plain_.data();
  Block* block = newBlock(type);
  const size_t labelBase = labelValues_.size();
  for (; p->kind == PlainPiece::QuotedLabel || p->kind == PlainPiece::IdentLabel; ++p) {
    checkTreeBudget();
    if (p->kind == PlainPiece::IdentLabel) {
      addLabel(text(p->span()), text(p->span()), p->span());
      continue;
    }
    std::string_view written = text(Span{p->start + 1, p->end - 1});
    if (!p->escaped) {
      addLabel(written, written, p->span());
    } else {
      // litBuf_ is free between texts, and no look at the budget falls here.
      std::vector<LiteralProblem> none;
      unescapeQuoted(written, p->start + 1, litBuf_, none);
      addLabel(litBuf_, written, p->span());
      litBuf_.clear();
    }
  }
  finishLabels(*block, labelBase);
  block->openBraceSpan = p->span();
  block->body.span.start = p->start;
  ++p;
  size_t attrBase = attrs_.size(), blockBase = blocks_.size();
  while (p->kind == PlainPiece::Name) {
    Span name = p->span();
    Span equals = p[1].span();
    p += 2;
    Expr* expr = plainValue(p);
    attrs_.push_back(newAttribute(name, equals, expr));
    chargeNameIndex(attrs_.size() - attrBase);
  }
  finishBody(block->body, attrBase, blockBase);
  block->closeBraceSpan = p->span();
  block->body.endSpan = p->span();
  block->body.span.end = p->end;
  prev_ = p[1].span();
  return block;
}

Expr* Parser::plainValue(const PlainPiece*& p) {
  const PlainPiece& at = *p++;
  switch (at.kind) {
    case PlainPiece::Text: return plainText(at);
    case PlainPiece::Number: {
      Expr* e = make<LiteralExpr>(at.span());
      e->as<LiteralExpr>().literal = LiteralKind::Number;
      e->as<LiteralExpr>().digits = text(at.span());
      return e;
    }
    case PlainPiece::OBrack: {
      Expr* tuple = make<TupleExpr>(at.span());
      tuple->openSpan = at.span();
      size_t base = items_.size();
      while (p->kind != PlainPiece::CBrack) items_.push_back(plainValue(p));
      takeItems(tuple->as<TupleExpr>().items, base);
      tuple->span.end = p->end;
      ++p;
      return tuple;
    }
    default: {
      Expr* e = make<LiteralExpr>(at.span());
      e->as<LiteralExpr>().literal = at.kind == PlainPiece::Null ? LiteralKind::Null : LiteralKind::Bool;
      e->as<LiteralExpr>().boolValue = at.kind == PlainPiece::True;
      return e;
    }
  }
}

Expr* Parser::plainText(const PlainPiece& at) {
  Span whole = at.span();
  Span inner{whole.start + 1, whole.end - 1};
  std::string_view written = text(inner);
  std::string_view value = written;
  if (!written.empty()) {
    if (at.escaped) {
      std::vector<LiteralProblem> none;
      unescapeQuoted(written, inner.start, litBuf_, none);
      value = litBuf_;
    }
    // The general way holds the literal run in tparts_ and litBuf_ here.
    // Their sizes count only when the budget is looked at, so they are set
    // aside only when this node is the one that looks.
    const bool look = budgetLookNext();
    if (look) {
      tparts_.emplace_back();
      if (!at.escaped) litBuf_.append(written);
    }
    checkTreeBudget();
    if (look) tparts_.pop_back();
  }
  Expr* result = make<TemplateExpr>(whole);
  if (!written.empty()) {
    Expr* lit = make<TemplateLiteralExpr>(inner);
    // As buildPart: text that reads as written stays a view of the source.
    if (!at.escaped) {
      lit->as<TemplateLiteralExpr>().text = written;
    } else {
      std::string_view same = written.substr(0, value.size());
      lit->as<TemplateLiteralExpr>().text = same == value ? same : file_.arena->keep(value);
    }
    // As takeItems, without the round through items_: no look at the
    // budget falls between.
    result->as<TemplateExpr>().parts = file_.arena->list(&lit, 1);
  }
  result->openSpan = Span{whole.start, whole.start + 1};
  litBuf_.clear();
  return result;
}

}  // namespace hcl::syntax
