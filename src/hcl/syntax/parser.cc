/*
 * Reads configuration text into a File's tree by recursive descent, looking one token ahead. The
 * entry points make the File, refuse oversized input, run one Parser over it and collect the
 * diagnostics last. Attributes, blocks and labels under construction sit on stacks shared by all
 * nesting levels; each level notes the height at its start and works on what lies above it. A
 * mistake is reported, recovery_ is set to quiet several follow-on complaints, and tokens are
 * skipped to a place where reading can resume, so a tree comes back even from faulty text.
 */
#include "hcl/syntax/parser.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "base/quote.h"
#include "hcl/syntax/literal.h"
#include "hcl/syntax/parser_impl.h"

namespace hcl::syntax {

Parser::Parser(File& file)
    : file_(file),
      src_(file.bytes),
      scanner_(file.bytes),
      treeBudget_(limits::kTreeBytesBase + limits::kTreeBytesPerByte * file.bytes.size()) {
  // The bottom entry makes line breaks count as tokens at file level. fetch() reads back() without
  // a check, so this stack must not become empty.
  newlines_.push_back(true);
}

// To be called once, after parsing, as it moves scanDiags_ out. Character mistakes come before
// grammar mistakes in the result, whatever their places in the source.
Diagnostics Parser::takeDiagnostics() {
  // Whatever the parser left unread still gets its characters checked.
  while (peek().type != Tok::Eof) haveCur_ = false;
  Diagnostics all = std::move(scanDiags_);
  all.append(diags_);
  return all;
}

// ---- tokens ---------------------------------------------------------------

const Token& Parser::fetch() {
  for (;;) {
    if (!haveCur_) {
      scanner_.next(cur_);
      haveCur_ = true;
      // Depends on the order of Tok: a kind that checkToken reports has to be declared after Eof,
      // or it would not get there.
      if (cur_.type > Tok::Eof) checkToken(cur_);  // only mistakes need a look
    }
    // Asked on every call, not just when the token is scanned: a line break already peeked at is
    // still dropped if line breaks have been switched off since.
    if (cur_.type == Tok::Newline && !newlines_.back()) {
      haveCur_ = false;
      continue;
    }
    return cur_;
  }
}

namespace {

// Template control sequences share their closer with interpolations, and this gives the
// interpolation for both; callers have to treat the two openers alike.
Tok openerOf(Tok close) {
  switch (close) {
    case Tok::CBrace: return Tok::OBrace;
    case Tok::CBrack: return Tok::OBrack;
    case Tok::CParen: return Tok::OParen;
    case Tok::CQuote: return Tok::OQuote;
    case Tok::CHeredoc: return Tok::OHeredoc;
    case Tok::TemplateSeqEnd: return Tok::TemplateInterp;
    default: return Tok::Eof;
  }
}

}  // namespace

// Skips to the token that closes the construct being read, counting nested
// pairs of the same kind, and returns it (or the end of input).
Token Parser::recover(Tok end) {
  Tok start = openerOf(end);
  recovery_ = true;
  // The construct's own opener was read before the call, so counting starts at 0. Recovering to
  // "}" over `{ a } b }`, the first "}" brings the count from 1 back to 0 and the second is
  // returned.
  int nest = 0;
  for (;;) {
    Token t = read();
    Tok ty = t.type;
    if (end == Tok::TemplateSeqEnd && ty == Tok::TemplateControl) ty = Tok::TemplateInterp;
    // Tested before the openers and closers, so recover(Tok::Eof), whose opener is also Eof,
    // simply runs to the end.
    if (ty == Tok::Eof) return t;
    if (ty == start) {
      ++nest;
    } else if (ty == end) {
      if (nest < 1) return t;
      --nest;
    }
  }
}

// Skips to the line break that ends the current body item, stepping over
// anything bracketed.
void Parser::recoverAfterBodyItem() {
  recovery_ = true;
  // The brackets opened since the skip began; a line break counts as the end of the item while
  // this is empty.
  std::vector<Tok> open;
  for (;;) {
    Token t = read();
    switch (t.type) {
      case Tok::Newline:
        if (open.empty()) return;
        break;
      case Tok::Eof: return;
      case Tok::OBrace:
      case Tok::OBrack:
      case Tok::OParen:
      case Tok::OQuote:
      case Tok::OHeredoc:
      case Tok::TemplateInterp:
      case Tok::TemplateControl: open.push_back(t.type); break;
      case Tok::CBrace:
      case Tok::CBrack:
      case Tok::CParen:
      case Tok::CQuote:
      case Tok::CHeredoc: {
        // A closer also drops openers left unclosed inside its pair: in "( [ )" the ")" removes
        // both. If no opener matches, the stack is emptied, so a stray closer lets the skip end at
        // the next line break rather than run on.
        Tok opener = openerOf(t.type);
        while (!open.empty() && open.back() != opener) open.pop_back();
        if (!open.empty()) open.pop_back();
        break;
      }
      case Tok::TemplateSeqEnd:
        while (!open.empty() && open.back() != Tok::TemplateInterp && open.back() != Tok::TemplateControl)
          open.pop_back();
        if (!open.empty()) open.pop_back();
        break;
      default: break;
    }
  }
}

void Parser::skipToEnd() {
  recovery_ = true;
  while (read().type != Tok::Eof) {
  }
}

namespace {

// Whether this occurrence of a character that usually comes in pairs opens
// a pair: the first and the third are told of, none after them.
bool tellOfPair(int& told) {
  // `told` goes 0, 1, 2, 3 and stays at 3, so the answers are yes, no, yes and then no for good.
  bool tell = told % 2 == 0;
  if (told <= 2) ++told;
  return tell;
}

}  // namespace

// Limits repeats by kind, so that one habit does not fill the list: the four bitwise operators
// share a limit of four, while "**", ";" and bad UTF-8 are told of once each.
void Parser::checkToken(const Token& t) {
  const char* summary = "Invalid character";
  const char* detail = nullptr;
  switch (t.type) {
    case Tok::BitwiseAnd:
      if (toldBitwise_ >= 4) return;
      ++toldBitwise_;
      summary = "Unsupported operator";
      detail = "Bitwise operators are not supported. Did you mean boolean AND (\"&&\")?";
      break;
    case Tok::BitwiseOr:
      if (toldBitwise_ >= 4) return;
      ++toldBitwise_;
      summary = "Unsupported operator";
      detail = "Bitwise operators are not supported. Did you mean boolean OR (\"||\")?";
      break;
    case Tok::BitwiseNot:
      if (toldBitwise_ >= 4) return;
      ++toldBitwise_;
      summary = "Unsupported operator";
      detail = "Bitwise operators are not supported. Did you mean boolean NOT (\"!\")?";
      break;
    case Tok::BitwiseXor:
      if (toldBitwise_ >= 4) return;
      ++toldBitwise_;
      summary = "Unsupported operator";
      detail = "Bitwise operators are not supported.";
      break;
    case Tok::StarStar:
      if (toldExponent_ > 0) return;
      toldExponent_ = 1;
      summary = "Unsupported operator";
      detail = "\"**\" is not a supported operator. Exponentiation is not supported as an operator.";
      break;
    case Tok::Backtick:
      if (!tellOfPair(toldBacktick_)) return;
      detail =
          "The \"`\" character is not valid. To create a multi-line string, use the \"heredoc\" syntax, like "
          "\"<<EOT\".";
      break;
    case Tok::Apostrophe:
      if (!tellOfPair(toldApostrophe_)) return;
      detail = "Single quotes are not valid. Use double quotes (\") to enclose strings.";
      break;
    case Tok::Semicolon:
      if (toldSemicolon_ > 0) return;
      toldSemicolon_ = 1;
      detail =
          "The \";\" character is not valid. Use newlines to separate arguments and blocks, and commas to "
          "separate items in collection values.";
      break;
    case Tok::BadUtf8:
      if (toldBadUtf8_ > 0) return;
      toldBadUtf8_ = 1;
      summary = "Invalid character encoding";
      detail = "All input files must be UTF-8 encoded. Ensure that UTF-8 encoding is selected in your editor.";
      break;
    case Tok::QuotedNewline:
      summary = "Invalid multi-line string";
      detail =
          "Quoted strings may not be split over multiple lines. To produce a multi-line string, either use "
          "the \\n escape to represent a newline character or use the \"heredoc\" multi-line template syntax.";
      break;
    case Tok::Invalid: {
      // The same limit as below, tested early to save comparing the text of characters that would
      // not be reported.
      if (scanDiags_.size() >= limits::kMaxDiagnostics) return;
      std::string_view ch = text(t);
      if (ch == "\u201C" || ch == "\u201D")
        detail =
            "\"Curly quotes\" are not valid here. These can sometimes be inadvertently introduced when "
            "sharing code via documents or discussion forums. It might help to replace the character with a "
            "\"straight quote\".";
      else
        detail = "This character is not used within the language.";
      break;
    }
    default: return;
  }
  // scanDiags_ and diags_ are held to the limit separately, so character mistakes cannot crowd out
  // grammar mistakes.
  if (scanDiags_.size() >= limits::kMaxDiagnostics) return;
  scanDiags_.error(file_.source->range(t.span()), summary, detail);
}

// ---- diagnostics ----------------------------------------------------------

void Parser::error(Span subject, std::string summary, std::string detail) {
  // Counted even when the report is dropped, because finishAttribute compares this count to learn
  // whether its expression failed.
  ++errors_;
  // After giving up on deep nesting, what follows is noise.
  if (diags_.size() >= limits::kMaxDiagnostics || tooDeepReported_) return;
  diags_.error(file_.source->range(subject), std::move(summary), std::move(detail));
}

// Refuses nesting beyond limits::kMaxNesting: reports once and gives up on the rest
// of the input, which leaves every enclosing construct at the end of input.
bool Parser::tooDeep() { return depth_ > limits::kMaxNesting && giveUpTooDeep(peek().span()); }

bool Parser::giveUpTooDeep(Span at) {
  if (!tooDeepReported_) {
    error(at, "Nesting too deep",
          "Blocks, brackets, parentheses and templates may be nested at most " + std::to_string(limits::kMaxNesting) +
              " levels deep.");
    // Set after the report, since error() drops everything once this flag is up.
    tooDeepReported_ = true;
  }
  // With the input used up, the enclosing calls meet the end of input and return, instead of
  // reading on at a depth they cannot handle.
  skipToEnd();
  return true;
}

// ---- structure ------------------------------------------------------------

void Parser::parseFileBody(const BlockSink* sink) {
  file_.body.span = Span{0, static_cast<uint32_t>(src_.size())};
  sink_ = sink;
  // Room for the scratch stacks that a common block fills, taken once
  // rather than grown step by step in every file.
  constexpr size_t kCommonPieces = 128, kCommonItems = 32, kCommonLabels = 4;
  plain_.reserve(kCommonPieces);
  attrs_.reserve(kCommonItems);
  items_.reserve(kCommonItems);
  blocks_.reserve(kCommonItems);
  labelValues_.reserve(kCommonLabels);
  labelSpans_.reserve(kCommonLabels);
  parseBody(file_.body, Tok::Eof);
  // The sink belongs to the caller, so the pointer is not kept beyond this call.
  sink_ = nullptr;
  file_.body.endSpan = Span{static_cast<uint32_t>(src_.size()), static_cast<uint32_t>(src_.size())};
}

// Reads body items up to and including `end`. The body's opening token is
// the one read last before the call.
void Parser::parseBody(Body& body, Tok end) {
  // Items of the enclosing bodies lie below these heights. If the outer body has two attributes so
  // far, a nested body starts at 2 and compares its names with those from index 2 on.
  size_t attrBase = attrs_.size(), blockBase = blocks_.size();
  readBody(body, end, attrBase);
  finishBody(body, attrBase, blockBase);
}

void Parser::readBody(Body& body, Tok end, size_t base) {
  // Taken before anything is read, so that an unclosed body is reported at its opening token. The
  // file body does not use it, as the end of input is its proper end.
  Span start = prev_;
  // Bodies are small as a rule; an index of names is built only for big ones.
  std::unordered_map<std::string_view, const Attribute*> index;
  for (;;) {
    const Token& next = peek();
    if (next.type == end) {
      read();
      return;
    }
    if (next.type == Tok::Newline) {
      read();
      continue;
    }
    if (next.type == Tok::Ident) {
      size_t before = attrs_.size() - base;
      // Only items directly in the file go to the sink; nested blocks are part of the block that
      // is handed over.
      if (sink_ != nullptr && &body == &file_.body) {
        parseStreamedItem();
      } else {
        parseBodyItem();
      }
      // No new attribute means that a block was read or the item failed, and there is no name to
      // check. This relies on nested bodies having taken their own attributes off the stack.
      if (attrs_.size() - base == before) continue;
      // A second definition of a name is reported and left out of the body.
      Attribute* attr = attrs_.back();
      const Attribute* existing = nullptr;
      // `before` is the number of attributes ahead of this one, so the scan leaves out the new
      // attribute and cannot match it with itself.
      if (before < kIndexNamesFrom) {
        for (size_t i = base; i < base + before; ++i)
          if (attrs_[i]->name == attr->name) existing = attrs_[i];
      } else {
        // Filled once, with the names gathered so far, when the body reaches kIndexNamesFrom; from
        // then on each accepted name is added below.
        if (index.empty())
          for (size_t i = base; i < base + before; ++i) index.emplace(attrs_[i]->name, attrs_[i]);
        auto it = index.find(attr->name);
        if (it != index.end()) existing = it->second;
      }
      if (existing) {
        error(attr->nameSpan, "Attribute redefined",
              "The argument " + base::quote(attr->name) + " was already set at " + rangeText(existing->nameSpan) +
                  ". Each argument may be set only once.");
        // The first definition stands. The second was parsed in full, so mistakes inside its value
        // are still reported.
        attrs_.pop_back();
      } else {
        if (!index.empty()) index.emplace(attr->name, attr);
        chargeNameIndex(before + 1);
      }
      continue;
    }
    Token bad = read();
    if (!recovery_) {
      if (bad.type == Tok::OQuote) {
        error(bad.span(), "Invalid argument name", "Argument names must not be quoted.");
      } else if (bad.type == Tok::Eof) {
        if (end == Tok::CBrace)
          error(start, "Unclosed configuration block",
                "There is no closing brace for this block before the end of the file. This may be caused by "
                "incorrect brace nesting elsewhere in this file.");
        else
          error(start, "Unclosed configuration body", "Found end of file before the end of this configuration body.");
      } else {
        error(bad.span(), "Argument or block definition required", "An argument or block definition is required here.");
      }
    }
    // A token that cannot begin an item ends the body: the rest up to its closer is skipped. In
    // the file body that means the rest of the input.
    if (bad.type != Tok::Eof) recover(end);
    return;
  }
}

// A top-level item for a sink: a block is handed over, then its tree is
// dropped and only a copy of its header stays in the body.
void Parser::parseStreamedItem() {
  Arena& arena = *file_.arena;
  // Taken before the item is parsed, so a rewind drops the whole tree of the block and nothing
  // older.
  Arena::Mark mark = arena.mark();
  size_t blocks = blocks_.size();
  parseBodyItem();
  // An attribute, or an item that made no block, stays in the arena and does not reach the sink.
  if (blocks_.size() == blocks) return;
  const Block* made = blocks_.back();
  blocks_.pop_back();
  // The block is good for the length of this call only, as both ways on from here rewind the arena
  // beneath it.
  if ((*sink_)(*made, *file_.source) == Kept::Nothing) {
    arena.rewind(mark);
    return;
  }
  // Copies the spans and the views of the labels; the label array and any unescaped text still lie
  // in the arena, so they must be read before the rewind.
  const Block full = *made;
  // The header is made again after the mark. Its labels are set aside
  // first: views of the source as they are, the others copied to litBuf_
  // (empty between top-level items) and kept again after the rewind.
  auto inSource = [&](std::string_view v) {
    // Compared as integers, because ordering pointers into unrelated buffers has no defined result
    // in C++.
    auto at = reinterpret_cast<uintptr_t>(v.data()), from = reinterpret_cast<uintptr_t>(src_.data());
    return at >= from && at + v.size() <= from + src_.size();
  };
  // All text is appended before any view of litBuf_ is taken, since growing the buffer would leave
  // earlier views dangling.
  for (std::string_view v : full.labels)
    if (!inSource(v)) litBuf_.append(v);
  // `copied` walks through litBuf_ in label order. With copied labels of 2 and 3 bytes, the first
  // is at 0 to 2 and the second at 2 to 5; labels that lie in the source do not move it.
  size_t base = labelValues_.size(), copied = 0;
  for (size_t i = 0; i < full.labels.size(); ++i) {
    std::string_view v = full.labels[i];
    if (!inSource(v)) {
      v = std::string_view(litBuf_).substr(copied, v.size());
      copied += v.size();
    }
    labelValues_.push_back(v);
    labelSpans_.push_back(full.labelSpans[i]);
  }
  arena.rewind(mark);
  Block* shell = newBlock(Token{Tok::Ident, full.typeSpan.start, full.typeSpan.end});
  // These labels still point into litBuf_ and need a lasting copy in the arena before the buffer
  // is cleared.
  for (size_t i = base; i < labelValues_.size(); ++i)
    if (!inSource(labelValues_[i])) labelValues_[i] = arena.keep(labelValues_[i]);
  litBuf_.clear();
  finishLabels(*shell, base);
  shell->openBraceSpan = full.openBraceSpan;
  shell->closeBraceSpan = full.closeBraceSpan;
  shell->body.span = full.body.span;
  shell->body.endSpan = full.body.endSpan;
  blocks_.push_back(shell);
}

void Parser::addItem(Attribute* attr, Block* block) {
  if (attr) attrs_.push_back(attr);
  if (block) blocks_.push_back(block);
}

void Parser::parseBodyItem() {
  // The shortcut is tried first. When it gives no block, the ordinary route below expects the
  // item's name to be still unread.
  if (Block* block = plainBlock()) {
    addItem(nullptr, block);
    return;
  }
  Token ident = read();
  const Token& next = peek();
  switch (next.type) {
    case Tok::Equal: addItem(finishAttribute(ident, false), nullptr); return;
    case Tok::OQuote:
    case Tok::OBrace:
    case Tok::Ident: addItem(nullptr, finishBlock(ident)); return;
    default:
      recoverAfterBodyItem();
      error(ident.span(), "Argument or block definition required",
            "An argument or block definition is required here. To set an argument, use the equals sign \"=\" to "
            "introduce the argument value.");
      return;
  }
}

// Called with the name read and "=" next. With `singleLine` the token after the value is left for
// finishBlock, which looks for the closing brace there; otherwise the line break is taken here.
Attribute* Parser::finishAttribute(Token ident, bool singleLine) {
  Token eq = read();
  size_t errorsBefore = errors_;
  Expr* expr = parseExpression();
  Attribute* attr = newAttribute(ident.span(), eq.span(), expr);
  // Both tests are needed: recovery_ may be left over from an earlier item, and a new error alone,
  // such as a bad escape, need not have upset the reading position.
  if (recovery_ && errors_ > errorsBefore) {
    recoverAfterBodyItem();
    return attr;
  }
  if (singleLine) return attr;
  Token end = peek();
  if (end.type == Tok::Newline || end.type == Tok::Eof) {
    read();
    return attr;
  }
  if (!recovery_) {
    if (end.type == Tok::Comma)
      error(end.span(), "Unexpected comma after argument",
            "Argument definitions must be separated by newlines, not commas. An argument definition must end with "
            "a newline.");
    else
      error(end.span(), "Missing newline after argument", "An argument definition must end with a newline.");
  }
  recoverAfterBodyItem();
  return attr;
}

// Reads from the opening quote through the closing one, with `span` covering both. Mistakes inside
// are reported without giving up the label, so the block header can go on.
void Parser::parseQuotedLabel(std::string& value, Span& span) {
  Token open = read();
  std::vector<LiteralProblem> problems;
  Span endSpan;
  for (bool done = false; !done;) {
    Token t = read();
    switch (t.type) {
      case Tok::CQuote:
        endSpan = t.span();
        done = true;
        break;
      case Tok::QuotedLit:
        unescapeQuoted(text(t), t.start, value, problems);
        for (auto& p : problems) error(p.span, "Invalid escape sequence", std::move(p.detail));
        problems.clear();
        break;
      case Tok::TemplateInterp:
      case Tok::TemplateControl: {
        std::string which = t.type == Tok::TemplateInterp ? "$" : "%";
        error(t.span(), "Invalid string literal",
              "Template sequences are not allowed in this string. To include a literal " + base::quote(which) +
                  ", double it (as \"" + which + which + "\") to escape it.");
        // The sequence is skipped and a marker takes its place, so "a${b}c" gives the label "a${
        // ... }c".
        value += which + "{ ... }";
        recover(Tok::TemplateSeqEnd);
        break;
      }
      case Tok::Eof:
        error(t.span(), "Unterminated string literal",
              "Unable to find the closing quote mark before the end of the file.");
        endSpan = t.span();
        done = true;
        break;
      default:
        error(t.span(), "Invalid string literal", "This item is not valid in a string literal.");
        recover(Tok::CQuote);
        // prev_ is the token at which recover() stopped: the closing quote, or the end of input if
        // there was none.
        endSpan = prev_;
        done = true;
        break;
    }
  }
  span = Span{open.start, endSpan.end};
}

Block* Parser::finishBlock(Token ident) {
  Block* block = newBlock(ident);
  // Must come before tooDeep(), which judges depth_ with this block counted in. The guard covers
  // every return below.
  DepthGuard guard(*this);
  if (tooDeep()) return block;
  const size_t labelBase = labelValues_.size();
  for (;;) {
    Token t = peek();
    if (t.type == Tok::OBrace) {
      read();
      block->openBraceSpan = t.span();
      break;
    }
    if (t.type == Tok::OQuote || t.type == Tok::Ident) checkTreeBudget();
    if (t.type == Tok::OQuote) {
      std::string value;
      Span span;
      // A label's mistakes end at its closing quote: the header goes on.
      parseQuotedLabel(value, span);
      // The second argument is the text between the quotes. A span of one byte, as from 10 to 11,
      // would give the backwards range 11 to 10, so an empty view is passed instead.
      addLabel(value, span.end - span.start >= 2 ? text(Span{span.start + 1, span.end - 1}) : std::string_view(), span);
      continue;
    }
    if (t.type == Tok::Ident) {
      read();
      addLabel(text(t), text(t), t.span());
      continue;
    }
    if (t.type == Tok::Equal) {
      error(t.span(), "Invalid block definition",
            "The equals sign \"=\" indicates an argument definition, and must not be used when defining a block.");
    } else if (t.type == Tok::Newline) {
      error(t.span(), "Invalid block definition",
            "A block definition must have block content delimited by \"{\" and \"}\", starting on the same line as "
            "the block header.");
    } else if (!recovery_) {
      error(t.span(), "Invalid block definition",
            "Either a quoted string block label or an opening brace (\"{\") is expected here.");
    }
    // A broken header still gives a block with the labels read so far and an empty body.
    finishLabels(*block, labelBase);
    recoverAfterBodyItem();
    return block;
  }
  // Done before the body is read, because nested blocks put their labels on the same stacks.
  finishLabels(*block, labelBase);

  block->body.span.start = block->openBraceSpan.start;
  // Comes before the peek, which needs to know whether a line break counts. It is undone before
  // the token after the closing brace is looked at, so that one is judged by the outer setting.
  pushNewlines(true);
  // The token after "{" picks the form: a line break starts the many-line body, "}" closes an
  // empty one at once, and anything else, as in `{ a = 1 }`, must be a single argument.
  Tok first = peek().type;
  if (first == Tok::Newline || first == Tok::Eof || first == Tok::CBrace) {
    parseBody(block->body, Tok::CBrace);
  } else {
    // The same heights as in parseBody, so that finishBody deals with just the one attribute read
    // here.
    size_t attrBase = attrs_.size(), blockBase = blocks_.size();
    parseSingleAttrBody();
    finishBody(block->body, attrBase, blockBase);
    Token t = peek();
    if (t.type == Tok::CBrace) {
      read();
    } else {
      if (t.type == Tok::Comma) {
        error(t.span(), "Invalid single-argument block definition",
              "Single-line block syntax can include only one argument definition. To define multiple arguments, "
              "use the multi-line block syntax with one argument definition per line.");
      } else if (t.type == Tok::Newline) {
        error(t.span(), "Invalid single-argument block definition",
              "An argument definition on the same line as its containing block creates a single-line block "
              "definition, which must also be closed on the same line. Place the block's closing brace immediately "
              "after the argument definition.");
      } else if (!recovery_) {
        error(t.span(), "Invalid single-argument block definition",
              "A single-line block definition must end with a closing brace immediately after its single argument "
              "definition.");
      }
      recover(Tok::CBrace);
    }
  }
  popNewlines();
  // On every path the last token read is the closing brace, or the end of input when the brace is
  // missing.
  block->closeBraceSpan = prev_;
  block->body.endSpan = prev_;
  block->body.span.end = prev_.end;

  // The block takes its own line break, so `a {} b = 1` on one line is reported and the remainder
  // of the line is skipped.
  Token eol = peek();
  if (eol.type == Tok::Newline || eol.type == Tok::Eof) {
    read();
  } else {
    if (!recovery_)
      error(eol.span(), "Missing newline after block definition", "A block definition must end with a newline.");
    recoverAfterBodyItem();
  }
  return block;
}

// Reads the one argument and leaves the closing brace to finishBlock. After a failure recovery_ is
// set, which quiets finishBlock's general complaint about a missing brace.
void Parser::parseSingleAttrBody() {
  Token ident = read();
  if (ident.type != Tok::Ident) {
    recoverAfterBodyItem();
    error(ident.span(), "Argument or block definition required", "An argument or block definition is required here.");
    return;
  }
  Token next = peek();
  switch (next.type) {
    case Tok::Equal: addItem(finishAttribute(ident, true), nullptr); return;
    case Tok::OQuote:
    case Tok::OBrace:
    case Tok::Ident:
      // Skipping first does not hide the report, as error() does not look at recovery_; `ident`
      // and `next` are copies, so they outlive the skip.
      recoverAfterBodyItem();
      error(Span{ident.start, next.end}, "Argument definition required",
            "A single-line block definition can contain only a single argument. If you meant to define argument " +
                base::quote(text(ident)) +
                ", use an equals sign to assign it a value. To define a nested block, place it on a line of its own "
                "within its parent block.");
      return;
    default:
      recoverAfterBodyItem();
      error(ident.span(), "Argument or block definition required",
            "An argument or block definition is required here. To set an argument, use the equals sign \"=\" to "
            "introduce the argument value.");
      return;
  }
}

// ---- entry points -----------------------------------------------------------

namespace {

std::unique_ptr<File> newFile(std::string bytes, std::string filename) {
  return std::make_unique<File>(std::move(bytes), std::move(filename));
}

// Spans are 32-bit byte offsets; anything larger is refused outright.
bool tooLarge(Parsed& out) {
  // The largest size let through is 4,294,967,294 bytes, so the offset just past the last byte,
  // used for the end of the file body, also fits in 32 bits.
  if (out.file->bytes.size() < std::numeric_limits<uint32_t>::max()) return false;
  out.diags.error(std::nullopt, "File too large", "The reader accepts files of less than 4 GiB.");
  return true;
}

}  // namespace

Parsed parseConfig(std::string bytes, std::string filename) {
  Parsed out{newFile(std::move(bytes), std::move(filename)), {}};
  if (tooLarge(out)) return out;
  Parser p(*out.file);
  p.parseFileBody();
  // Comes after the parse, as it reads whatever tokens are left. The File is owned by `out`, so
  // the tree outlives the Parser.
  out.diags = p.takeDiagnostics();
  return out;
}

// As above, except that the blocks left in the file's body are bare headers, and just for those
// where the sink answered something other than Kept::Nothing.
Parsed parseConfig(std::string bytes, std::string filename, const BlockSink& sink) {
  Parsed out{newFile(std::move(bytes), std::move(filename)), {}};
  if (tooLarge(out)) return out;
  Parser p(*out.file);
  p.parseFileBody(&sink);
  out.diags = p.takeDiagnostics();
  return out;
}

// `sink` may be null, in which case the blocks stay whole. For a file that is too large,
// `shortcut` is returned untouched.
Parsed parseConfig(std::string bytes, std::string filename, const BlockSink* sink, Shortcut& shortcut) {
  Parsed out{newFile(std::move(bytes), std::move(filename)), {}};
  if (tooLarge(out)) return out;
  Parser p(*out.file);
  // Has to be set before the parse, since parseBodyItem tries the shortcut on each item.
  p.useShortcut(&shortcut);
  p.parseFileBody(sink);
  out.diags = p.takeDiagnostics();
  shortcut.held = p.treeHeld();
  return out;
}

Parsed parseExpression(std::string bytes, std::string filename) {
  Parsed out{newFile(std::move(bytes), std::move(filename)), {}};
  // Even a refused file gets an expression, so `expr` is set on this path too, with the diagnostic
  // telling the failure.
  if (tooLarge(out)) {
    out.file->expr = out.file->arena->make<Expr>();  // the null literal
    return out;
  }
  Parser p(*out.file);
  out.file->expr = p.parseLoneExpression();
  out.diags = p.takeDiagnostics();
  return out;
}

// Follows the same path as parseExpression, with the whole input read as one template; a refused
// file again gets the null literal.
Parsed parseTemplate(std::string bytes, std::string filename) {
  Parsed out{newFile(std::move(bytes), std::move(filename)), {}};
  if (tooLarge(out)) {
    out.file->expr = out.file->arena->make<Expr>();
    return out;
  }
  Parser p(*out.file);
  out.file->expr = p.parseLoneTemplate();
  out.diags = p.takeDiagnostics();
  return out;
}

}  // namespace hcl::syntax
