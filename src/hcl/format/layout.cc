#include "hcl/format/layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/unicode.h"
#include "hcl/format/pieces.h"

namespace hcl::formatting {

namespace {

using lossless::Kind;
using syntax::Tok;

// A token or comment of the output and the blanks written before it.
struct Item {
  Kind kind = Kind::Token;  // Token, LineComment or BlockComment
  Tok tok = Tok::Eof;       // for tokens; Eof for comments, which match no token rule
  uint32_t start = 0;       // bytes of the original
  uint32_t end = 0;
  uint32_t spaces = 0;
};

// One line of items, its line break left out, in up to three cells: the
// lead, then from a one-line attribute's `=` the assignment, then a comment
// ending the line. A missing cell is empty (assign == comment when there is
// no assignment, comment == end when there is no comment).
struct Line {
  uint32_t begin = 0;
  uint32_t assign = 0;
  uint32_t comment = 0;
  uint32_t end = 0;
  bool hasAssign() const { return assign < comment; }
  bool hasComment() const { return comment < end; }
};

// Turns offsets of the read text into offsets of the original, asked in
// increasing order. The read text is the original with bytes inserted:
// walking both side by side, a byte of the read text that differs from the
// original's next byte is an inserted one. Their places are found once.
class OffsetMap {
 public:
  OffsetMap(std::string_view read, std::string_view original) {
    size_t i = 0;
    size_t j = 0;
    while (j < read.size()) {
      size_t n = std::min(read.size() - j, original.size() - i);
      // Long equal stretches are passed a block at a time.
      while (n >= kBlock && std::memcmp(read.data() + j, original.data() + i, kBlock) == 0) {
        i += kBlock;
        j += kBlock;
        n -= kBlock;
      }
      while (n > 0 && read[j] == original[i]) ++i, ++j, --n;
      if (j < read.size()) inserted_.push_back(static_cast<uint32_t>(j++));
    }
  }

  uint32_t operator()(size_t at) {
    while (passed_ < inserted_.size() && inserted_[passed_] < at) ++passed_;
    return static_cast<uint32_t>(at - passed_);
  }

 private:
  static constexpr size_t kBlock = 64;
  std::vector<uint32_t> inserted_;  // offsets in the read text
  size_t passed_ = 0;               // how many of them lie before the last offset asked
};

// Columns of a token or comment: grapheme clusters, of which a run of ASCII
// without a carriage return has one per byte.
size_t graphemes(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return base::graphemeCount(s);
  return s.size();
}

inline int bracketChange(const Item& t) {
  if (t.kind != Kind::Token) return 0;
  switch (t.tok) {
    case Tok::OBrace:
    case Tok::OBrack:
    case Tok::OParen:
    case Tok::TemplateInterp:
    case Tok::TemplateControl: return 1;
    case Tok::CBrace:
    case Tok::CBrack:
    case Tok::CParen:
    case Tok::TemplateSeqEnd: return -1;
    default: return 0;
  }
}

bool isNewline(const Item& t) { return t.kind == Kind::Token && t.tok == Tok::Newline; }

// Whether a minus after `before` (null at the start of a cell) negates
// rather than subtracts: nothing before it can end an operand.
bool negates(const Item* before) {
  if (before == nullptr) return true;
  switch (before->tok) {
    case Tok::OParen:
    case Tok::OBrace:
    case Tok::OBrack:
    case Tok::Equal:
    case Tok::Colon:
    case Tok::Comma:
    case Tok::Question:
    case Tok::Plus:
    case Tok::Star:
    case Tok::Slash:
    case Tok::Percent:
    case Tok::Minus:
    case Tok::EqualOp:
    case Tok::NotEqual:
    case Tok::GreaterThan:
    case Tok::GreaterThanEq:
    case Tok::LessThan:
    case Tok::LessThanEq:
    case Tok::And:
    case Tok::Or:
    case Tok::Bang: return true;
    default: return false;
  }
}

bool isTemplateStart(Tok t) { return t == Tok::TemplateInterp || t == Tok::TemplateControl; }

// Whether one blank separates `t` from `next` on a line; `before` is the
// token before `t` in the same cell (null when `t` starts it). The rules are
// tried in order; the first that speaks decides.
bool blankAfter(const Item& t, const Item* before, const Item& next, std::string_view src) {
  const Tok a = t.tok;
  const Tok b = next.tok;
  if (isNewline(next)) return false;
  if (a == Tok::Ident && b == Tok::OParen) return false;  // a call's name and its "("
  if (a == Tok::Dot || b == Tok::Dot) return false;
  if (b == Tok::Comma || b == Tok::Ellipsis) return false;
  if (a == Tok::Comma) return true;
  // Template text, quotes and heredoc markers are written as they are.
  if (a == Tok::QuotedLit || a == Tok::StringLit || a == Tok::OQuote || a == Tok::OHeredoc || b == Tok::QuotedLit ||
      b == Tok::StringLit || b == Tok::CQuote || b == Tok::CHeredoc)
    return false;
  // "in" after a name is the keyword of a for expression, even before "[".
  if (a == Tok::Ident && before != nullptr && before->tok == Tok::Ident && src.substr(t.start, t.end - t.start) == "in")
    return true;
  if (b == Tok::OBrack && (a == Tok::Ident || a == Tok::NumberLit || bracketChange(t) < 0)) return false;
  if (a == Tok::Bang) return false;
  if (a == Tok::Minus) return !negates(before);
  // Braces keep a blank inside them, except an empty pair "{}".
  if (a == Tok::OBrace || b == Tok::CBrace) return !(a == Tok::OBrace && b == Tok::CBrace);
  if (isTemplateStart(a) && b == Tok::OBrace) return true;
  if (a == Tok::CBrace && b == Tok::TemplateSeqEnd) return true;
  if (a == Tok::TemplateSeqEnd && isTemplateStart(b)) return false;
  if (bracketChange(t) > 0 || bracketChange(next) < 0) return false;
  return true;
}

// Lays out one line at a time as the pieces come: indent and blanks depend
// only on the lines before, so a line is settled when it ends; only the
// alignment waits, and only while a run of attribute or comment lines is
// open. A line that has neither ends both runs, and every line held until
// then is aligned and written.
class Layout {
 public:
  Layout(std::string_view read, std::string_view original) : src_(original), map_(read, original) {
    out_.reserve(original.size() + original.size() / 8);
    lossless::PieceReader reader(read);
    lossless::Piece p;
    while (reader.next(p)) {
      uint32_t start = map_(p.start);
      uint32_t end = map_(p.end);
      switch (p.kind) {
        case Kind::Bom: break;  // a byte-order mark is dropped, as the ecosystem's formatter does
        case Kind::Space: trailing_ += end - start; break;
        default:
          items_.push_back(Item{p.kind, p.tok, start, end, 0});
          trailing_ = 0;
          if (isNewline(items_.back())) endLine(static_cast<uint32_t>(items_.size() - 1));
          break;
      }
    }
    endLine(static_cast<uint32_t>(items_.size()));
    flush();
    out_.append(trailing_, ' ');
  }

  std::string take() { return std::move(out_); }

 private:
  // The line from the end of the previous one to `end` (its line break or
  // the end of the input) is complete.
  void endLine(uint32_t end) {
    Line l = cells(lineBegin_, end);
    lineBegin_ = end + 1;
    lines_.push_back(l);
    indent(l);
    space(l);
    if (!l.hasAssign() && !l.hasComment()) flush();
  }

  // Aligns the lines held, writes them and drops them.
  void flush() {
    align();
    for (const Item& t : items_) {
      if (t.spaces == 1)
        out_ += ' ';
      else if (t.spaces > 0)
        out_.append(t.spaces, ' ');
      out_.append(src_.data() + t.start, t.end - t.start);
    }
    items_.clear();
    lines_.clear();
    lineBegin_ = 0;
  }

  Line cells(uint32_t begin, uint32_t end) const {
    Line l{begin, end, end, end};
    if (end - begin > 1 && items_[end - 1].kind == Kind::LineComment) l.comment = l.assign = end - 1;
    for (uint32_t i = begin + 1; i < l.comment; ++i) {
      if (items_[i].tok != Tok::Equal) continue;
      // Only an `=` whose value closes on this line starts an assignment.
      int net = 0;
      for (uint32_t k = i; k < l.comment; ++k) net += bracketChange(items_[k]);
      if (net == 0) l.assign = i;
      break;
    }
    return l;
  }

  // A line's indent: one level per earlier line that opened brackets and
  // has not had them all closed yet. A line that closes more than its own
  // opens is dedented before it is indented.
  void indent(const Line& l) {
    if (l.begin == l.end) return;
    int net = 0;
    for (uint32_t i = l.begin; i < l.assign; ++i) {
      net += bracketChange(items_[i]);
      if (items_[i].tok == Tok::OHeredoc) break;
    }
    for (uint32_t i = l.assign; i < l.comment; ++i) net += bracketChange(items_[i]);
    for (int closed = -net; closed > 0 && !levels_.empty();) {
      int& top = levels_.back();
      if (closed < top) {
        top -= closed;
        closed = 0;
      } else {
        closed -= top;
        levels_.pop_back();
      }
    }
    items_[l.begin].spaces = static_cast<uint32_t>(2 * levels_.size());
    if (net > 0) levels_.push_back(net);
  }

  void spaceCell(uint32_t begin, uint32_t end) {
    for (uint32_t i = begin; i + 1 < end; ++i)
      items_[i + 1].spaces = blankAfter(items_[i], i > begin ? &items_[i - 1] : nullptr, items_[i + 1], src_);
  }

  void space(const Line& l) {
    spaceCell(l.begin, l.assign);
    if (l.hasAssign()) {
      items_[l.assign].spaces = 1;
      spaceCell(l.assign, l.comment);
    }
  }

  size_t columns(uint32_t begin, uint32_t end) const {
    size_t n = 0;
    for (uint32_t i = begin; i < end; ++i)
      n += items_[i].spaces + graphemes(src_.substr(items_[i].start, items_[i].end - items_[i].start));
    return n;
  }

  // Aligns the first item of a cell over each run of consecutive lines that
  // have that cell: `=` after the widest lead, then comments after the
  // widest lead and assignment.
  template <typename Has, typename Width, typename First>
  void alignRuns(Has has, Width width, First first) {
    size_t runStart = 0;
    size_t widest = 0;
    widths_.resize(lines_.size());
    for (size_t i = 0; i <= lines_.size(); ++i) {
      if (i < lines_.size() && has(lines_[i])) {
        if (i == 0 || !has(lines_[i - 1])) runStart = i, widest = 0;
        widths_[i] = width(lines_[i]);
        widest = std::max(widest, widths_[i]);
        continue;
      }
      if (i == 0 || !has(lines_[i - 1])) continue;
      for (size_t k = runStart; k < i; ++k)
        items_[first(lines_[k])].spaces = static_cast<uint32_t>(widest - widths_[k] + 1);
    }
  }

  void align() {
    alignRuns([](const Line& l) { return l.hasAssign(); }, [this](const Line& l) { return columns(l.begin, l.assign); },
              [](const Line& l) { return l.assign; });
    alignRuns([](const Line& l) { return l.hasComment(); },
              [this](const Line& l) { return columns(l.begin, l.comment); }, [](const Line& l) { return l.comment; });
  }

  std::string_view src_;
  OffsetMap map_;
  std::string out_;
  std::vector<Item> items_;  // of the lines held, then of the line being read
  std::vector<Line> lines_;  // the lines held
  std::vector<size_t> widths_;
  std::vector<int> levels_;  // brackets each open indent level still holds
  uint32_t lineBegin_ = 0;
  uint32_t trailing_ = 0;  // blanks after the last item
};

}  // namespace

std::string layout(std::string_view read, std::string_view original) { return Layout(read, original).take(); }

}  // namespace hcl::formatting
