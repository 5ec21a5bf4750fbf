/*
 * Cuts source text into tokens with a stack of modes. next() looks at the top frame and hands over
 * to normal(), quoted() or heredoc(), which move pos_ forward and fill in one token through
 * make(). Openers push a frame and their closers pop it, so "a${b}c" in quotes goes from Quoted to
 * Sequence and back to Quoted. Every token but Eof takes at least one byte, so a loop over next()
 * ends. The source is held as a view and tokens are offsets into it, so its bytes must outlive the
 * scanner.
 */
#include "hcl/syntax/scanner.h"

#include <utf8proc.h>

#include "base/unicode.h"

namespace hcl::syntax {

namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool isAsciiIdentContinue(char c) { return isAsciiIdentStart(c) || isDigit(c) || c == '-'; }

// A table per byte, so that the long runs of plain bytes in names and quoted
// text cost one look-up each.
struct ByteTable {
  bool has[256] = {};
  template <typename Pred>
  constexpr explicit ByteTable(Pred p) {
    for (int b = 0; b < 256; ++b) has[b] = p(static_cast<char>(b));
  }
  // Where char is signed, a byte from 0x80 up is negative and would index before the table without
  // the cast.
  bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

// ASCII bytes that continue a name.
constexpr ByteTable kAsciiIdentContinue([](char c) { return isAsciiIdentContinue(c); });

// Bytes that end a run of plain quoted text or need a closer look: the
// closing quote, a line break, an escape, a template opener and every
// non-ASCII byte.
constexpr ByteTable kQuotedSpecial([](char c) {
  return c == '"' || c == '\n' || c == '\r' || c == '\\' || c == '$' || c == '%' ||
         static_cast<unsigned char>(c) >= 0x80;
});

}  // namespace

// Unicode's ID_Start and ID_Continue approximated by general category.
bool isIdentStart(int32_t cp) {
  if (cp == '_') return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_NL: return true;
    default: return false;
  }
}

bool isIdentContinue(int32_t cp) {
  // The hyphen is tested by itself because its category, dash punctuation, is not in the list
  // below.
  if (cp == '-' || isIdentStart(cp)) return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_PC: return true;
    default: return false;
  }
}

Scanner::Scanner(std::string_view src) : src_(src), noCommentEndFrom_(src.size() + 1) {
  // This bottom frame stays for good: normal() pops only in Sequence mode, and the other two
  // readers pop their own frames. stack_.back() is therefore always valid.
  stack_.push_back(Frame{Mode::Normal});
  // A byte-order mark at the very start is not part of the text.
  if (src_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

void Scanner::startInTemplate() {
  // A heredoc frame that no marker closes: its text runs to the end of input.
  stack_.push_back(Frame{Mode::Heredoc});
  // Keeps heredoc() from setting lineStart. With the empty marker of this frame, closingMarker()
  // would otherwise take a blank line for the end.
  stack_.back().bare = true;
}

// The token ends at pos_, so callers move pos_ past it first. Offsets are kept in 32 bits, which
// holds for sources below 4 GiB.
void Scanner::make(Token& out, Tok type, size_t start) const {
  out.type = type;
  out.start = static_cast<uint32_t>(start);
  out.end = static_cast<uint32_t>(pos_);
}

void Scanner::next(Token& out) {
  // A push or pop on stack_ can leave this reference dangling, so the readers finish with the
  // frame before they change the stack.
  Frame& f = stack_.back();
  switch (f.mode) {
    case Mode::Quoted: return quoted(out);
    case Mode::Heredoc: return heredoc(f, out);
    // Sequence is read as plain source too; it differs only in how "}" and "~}" are taken.
    default: return normal(f, out);
  }
}

Token Scanner::next() {
  Token t;
  next(t);
  return t;
}

// Expects `i` just past the first character of a name and returns it unchanged if nothing
// continues the name. Invalid UTF-8 ends the name and is left for the next token.
size_t Scanner::identEnd(size_t i) const {
  while (i < src_.size()) {
    char c = src_[i];
    if (kAsciiIdentContinue(c)) {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) break;
    size_t n = 0;
    int32_t cp = base::decodeRune(src_.substr(i), &n);
    if (cp < 0 || !isIdentContinue(cp)) break;
    i += n;
  }
  return i;
}

// Digits, dots and exponents run together into one token (so "1.2.3" is one
// bad number rather than three tokens); a trailing dot is left out so that
// "foo.0.bar" still reads as a legacy index.
size_t numberEnd(std::string_view src, size_t i) {
  size_t n = src.size();
  // The byte at `i` is taken as a digit unchecked. It also stops the walk back over trailing dots,
  // so the result is at least one past `i`.
  ++i;
  while (i < n) {
    char c = src[i];
    if (isDigit(c) || c == '.') {
      ++i;
    } else if ((c == 'e' || c == 'E') && i + 1 < n && isDigit(src[i + 1])) {
      // An exponent needs a digit after it: "1e5" is one token, but "1em" ends after the "1".
      i += 2;
    } else if ((c == 'e' || c == 'E') && i + 2 < n && (src[i + 1] == '+' || src[i + 1] == '-') && isDigit(src[i + 2])) {
      i += 3;
    } else {
      break;
    }
  }
  while (src[i - 1] == '.') --i;
  return i;
}

// On failure pos_ stays put, and normal() goes on to read the "/" as a Slash.
bool Scanner::skipBlockComment() {
  if (pos_ + 2 >= noCommentEndFrom_) return false;
  size_t close = src_.find("*/", pos_ + 2);
  if (close == std::string_view::npos) {
    noCommentEndFrom_ = pos_ + 2;
    return false;
  }
  pos_ = close + 2;
  return true;
}

// Only looks ahead from the "<<" at pos_; the caller moves on if it succeeds. The marker must be
// followed directly by a line break, so "<<EOT" before a space or the end of input is no opener
// and reads as LessThan tokens. The outputs count only when the result is true.
bool Scanner::heredocOpener(size_t* end, std::string_view* marker, bool* flush) const {
  size_t i = pos_ + 2;
  *flush = i < src_.size() && src_[i] == '-';
  if (*flush) ++i;
  if (i >= src_.size()) return false;
  size_t n = 1;
  int32_t cp = static_cast<unsigned char>(src_[i]) < 0x80 ? src_[i] : base::decodeRune(src_.substr(i), &n);
  if (cp < 0 || !isIdentStart(cp)) return false;
  size_t e = identEnd(i + n);
  *marker = src_.substr(i, e - i);
  if (e < src_.size() && src_[e] == '\n') {
    *end = e + 1;
    return true;
  }
  if (e + 1 < src_.size() && src_[e] == '\r' && src_[e + 1] == '\n') {
    *end = e + 2;
    return true;
  }
  return false;
}

void Scanner::normal(Frame& f, Token& out) {
  const size_t n = src_.size();
  for (;;) {
    while (pos_ < n && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
    // Open frames are left on the stack, so a later call ends up here again and repeats the Eof.
    if (pos_ >= n) return make(out, Tok::Eof, pos_);
    char c = src_[pos_];
    if (c == '#' || (c == '/' && pos_ + 1 < n && src_[pos_ + 1] == '/')) {
      // A line comment runs to the line break, which stays a token of its own.
      size_t nl = src_.find('\n', pos_);
      if (nl == std::string_view::npos)
        nl = n;
      else if (nl > pos_ && src_[nl - 1] == '\r')
        --nl;
      // The "\r" of a "\r\n" is left as well, so that the Newline token covers both bytes.
      pos_ = nl;
      continue;
    }
    if (c == '/' && pos_ + 1 < n && src_[pos_ + 1] == '*' && skipBlockComment()) continue;
    break;
  }
  size_t start = pos_;
  char c = src_[pos_];
  // Gives NUL past the end, so the look-aheads below need no bounds checks.
  auto peek = [&](size_t k) { return pos_ + k < n ? src_[pos_ + k] : '\0'; };
  auto one = [&](Tok t) {
    pos_ += 1;
    return make(out, t, start);
  };
  auto two = [&](Tok t) {
    pos_ += 2;
    return make(out, t, start);
  };
  switch (c) {
    case '\n': return one(Tok::Newline);
    case '\r':
      if (peek(1) == '\n') return two(Tok::Newline);
      return one(Tok::Invalid);
    case '"': stack_.push_back(Frame{Mode::Quoted}); return one(Tok::OQuote);
    case '{':
      // Nested braces are counted so that in "${ {a = 1} }" the first "}" brings the count back to
      // 0 and only the second ends the sequence.
      if (f.mode == Mode::Sequence) ++f.braces;
      return one(Tok::OBrace);
    case '}':
      if (f.mode == Mode::Sequence) {
        if (f.braces == 0) {
          stack_.pop_back();
          return one(Tok::TemplateSeqEnd);
        }
        --f.braces;
      }
      return one(Tok::CBrace);
    case '~':
      // Inside a nested brace "~}" is no trim marker; it reads as BitwiseNot and CBrace.
      if (f.mode == Mode::Sequence && f.braces == 0 && peek(1) == '}') {
        stack_.pop_back();
        return two(Tok::TemplateSeqEnd);
      }
      return one(Tok::BitwiseNot);
    case '[': return one(Tok::OBrack);
    case ']': return one(Tok::CBrack);
    case '(': return one(Tok::OParen);
    case ')': return one(Tok::CParen);
    case ',': return one(Tok::Comma);
    case '?': return one(Tok::Question);
    case ':': return one(Tok::Colon);
    case '+': return one(Tok::Plus);
    case '-': return one(Tok::Minus);
    case '/': return one(Tok::Slash);
    case '%': return one(Tok::Percent);
    case '^': return one(Tok::BitwiseXor);
    case ';': return one(Tok::Semicolon);
    case '\'': return one(Tok::Apostrophe);
    case '`': return one(Tok::Backtick);
    case '*': return peek(1) == '*' ? two(Tok::StarStar) : one(Tok::Star);
    case '=':
      if (peek(1) == '=') return two(Tok::EqualOp);
      if (peek(1) == '>') return two(Tok::FatArrow);
      return one(Tok::Equal);
    case '!': return peek(1) == '=' ? two(Tok::NotEqual) : one(Tok::Bang);
    case '>': return peek(1) == '=' ? two(Tok::GreaterThanEq) : one(Tok::GreaterThan);
    case '&': return peek(1) == '&' ? two(Tok::And) : one(Tok::BitwiseAnd);
    case '|': return peek(1) == '|' ? two(Tok::Or) : one(Tok::BitwiseOr);
    case '.':
      if (peek(1) == '.' && peek(2) == '.') {
        pos_ += 3;
        return make(out, Tok::Ellipsis, start);
      }
      return one(Tok::Dot);
    case '<': {
      if (peek(1) == '=') return two(Tok::LessThanEq);
      size_t end;
      std::string_view marker;
      bool flush;
      if (peek(1) == '<' && heredocOpener(&end, &marker, &flush)) {
        pos_ = end;
        Frame h{Mode::Heredoc};
        h.flush = flush;
        // The opener token includes its line break, so the text starts on a fresh line and an
        // empty heredoc can close at once.
        h.lineStart = true;
        h.marker = marker;
        stack_.push_back(h);
        return make(out, Tok::OHeredoc, start);
      }
      return one(Tok::LessThan);
    }
    default: break;
  }
  if (isDigit(c)) {
    pos_ = numberEnd(src_, pos_);
    return make(out, Tok::NumberLit, start);
  }
  if (isAsciiIdentStart(c)) {
    pos_ = identEnd(pos_ + 1);
    return make(out, Tok::Ident, start);
  }
  if (static_cast<unsigned char>(c) < 0x80) return one(Tok::Invalid);
  size_t len = 0;
  int32_t cp = base::decodeRune(src_.substr(pos_), &len);
  // Takes one byte only, so decoding starts afresh at the very next byte.
  if (cp < 0) return one(Tok::BadUtf8);
  pos_ += len;
  if (isIdentStart(cp)) {
    pos_ = identEnd(pos_);
    return make(out, Tok::Ident, start);
  }
  return make(out, Tok::Invalid, start);
}

void Scanner::quoted(Token& out) {
  const size_t n = src_.size();
  if (pos_ >= n) return make(out, Tok::Eof, pos_);
  size_t start = pos_;
  char c = src_[pos_];
  auto peek = [&](size_t k) { return pos_ + k < n ? src_[pos_ + k] : '\0'; };
  if (c == '"') {
    stack_.pop_back();
    ++pos_;
    return make(out, Tok::CQuote, start);
  }
  if (c == '\n' || (c == '\r' && peek(1) == '\n')) {
    // The Quoted frame stays open, so the following line is still read as quoted text.
    pos_ += c == '\n' ? 1 : 2;
    return make(out, Tok::QuotedNewline, start);
  }
  if ((c == '$' || c == '%') && peek(1) == '{') {
    pos_ += peek(2) == '~' ? 3 : 2;
    stack_.push_back(Frame{Mode::Sequence});
    return make(out, c == '$' ? Tok::TemplateInterp : Tok::TemplateControl, start);
  }
  while (pos_ < n) {
    while (pos_ < n && !kQuotedSpecial(src_[pos_])) ++pos_;
    if (pos_ >= n) break;
    c = src_[pos_];
    if (c == '"' || c == '\n' || (c == '\r' && peek(1) == '\n')) break;
    if (c == '\\') {
      // An escape takes its selector along, whatever it is, except a line
      // break, which the template cannot hold.
      char s = peek(1);
      if (pos_ + 1 >= n || s == '\n' || (s == '\r' && peek(2) == '\n')) {
        // The lone backslash joins the literal, and the line break is left to become a
        // QuotedNewline on the next call.
        ++pos_;
        break;
      }
      if (static_cast<unsigned char>(s) < 0x80) {
        // Stepping over both bytes keeps an escaped quote from closing the text.
        pos_ += 2;
        continue;
      }
      // Only the backslash is taken here; the next round decodes the character after it and so
      // checks its UTF-8.
      ++pos_;
      continue;
    }
    if (c == '$' || c == '%') {
      if (peek(1) == '{') break;
      if (peek(1) == c && peek(2) == '{') {
        // A doubled "$${" or "%%{" is literal text; taking the brace along keeps it from opening a
        // sequence.
        pos_ += 3;
        continue;
      }
      ++pos_;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      ++pos_;
      continue;
    }
    size_t len = 0;
    if (base::decodeRune(src_.substr(pos_), &len) < 0) break;
    pos_ += len;
  }
  // Quotes, line breaks and openers at the start were dealt with above, so nothing was taken only
  // if the first byte does not decode.
  if (pos_ == start) {
    ++pos_;  // an invalid byte
    return make(out, Tok::BadUtf8, start);
  }
  return make(out, Tok::QuotedLit, start);
}

// Blanks may precede the marker whether or not the heredoc is a flush one, but only a line break
// or the end of input may follow it: "EOT2" and "EOT " are text. `end` stops before the line
// break, which then becomes a Newline token.
bool Scanner::closingMarker(const Frame& f, size_t* end) const {
  size_t i = pos_;
  while (i < src_.size() && (src_[i] == ' ' || src_[i] == '\t')) ++i;
  if (src_.compare(i, f.marker.size(), f.marker) != 0) return false;
  i += f.marker.size();
  if (i == src_.size() || src_[i] == '\n' || (src_[i] == '\r' && i + 1 < src_.size() && src_[i + 1] == '\n')) {
    *end = i;
    return true;
  }
  return false;
}

void Scanner::heredoc(Frame& f, Token& out) {
  const size_t n = src_.size();
  if (pos_ >= n) return make(out, Tok::Eof, pos_);
  size_t start = pos_;
  auto peek = [&](size_t k) { return pos_ + k < n ? src_[pos_ + k] : '\0'; };
  if (f.lineStart) {
    size_t end;
    if (closingMarker(f, &end)) {
      pos_ = end;
      stack_.pop_back();
      return make(out, Tok::CHeredoc, start);
    }
  }
  // Cleared before a sequence can open, so that in "${a}EOT" the text after the "}" is not tried
  // as a closing marker.
  f.lineStart = false;
  char c = src_[pos_];
  if ((c == '$' || c == '%') && peek(1) == '{') {
    pos_ += peek(2) == '~' ? 3 : 2;
    stack_.push_back(Frame{Mode::Sequence});
    return make(out, c == '$' ? Tok::TemplateInterp : Tok::TemplateControl, start);
  }
  while (pos_ < n) {
    c = src_[pos_];
    if (c == '\n') {
      ++pos_;
      // The literal ends with its line break, so the next call begins at a line start and can test
      // for the marker. Backslashes have no special role in this loop.
      f.lineStart = !f.bare;
      break;
    }
    if (c == '$' || c == '%') {
      if (peek(1) == '{') break;
      if (peek(1) == c && peek(2) == '{') {
        pos_ += 3;
        continue;
      }
      ++pos_;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      ++pos_;
      continue;
    }
    size_t len = 0;
    if (base::decodeRune(src_.substr(pos_), &len) < 0) break;
    pos_ += len;
  }
  if (pos_ == start) {
    ++pos_;
    return make(out, Tok::BadUtf8, start);
  }
  return make(out, Tok::StringLit, start);
}

}  // namespace hcl::syntax
