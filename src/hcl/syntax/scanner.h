#pragma once

#include <string_view>
#include <vector>

#include "hcl/syntax/token.h"

namespace hcl::syntax {

// Turns native-syntax source into tokens, one at a time, on demand. The
// scanner never fails: whatever it cannot use becomes a token of one of the
// mistake kinds, and the end of input is an Eof token, returned again on
// every later call. Memory stays bounded by the nesting of open templates.
class Scanner {
 public:
  explicit Scanner(std::string_view src);

  // Reads the input as template text, as between a heredoc's opening and
  // closing lines, up to the end of the input; call before the first token.
  void startInTemplate();

  Token next();
  // Whether the scanner reads plain source, outside any template.
  bool atTopLevel() const { return stack_.size() == 1 && stack_.back().mode == Mode::Normal; }
  // Goes on from byte `pos` of plain source; a reader that took the bytes
  // before it by itself hands them back this way. Only at top level.
  void resume(size_t pos) { pos_ = pos; }
  // The same, written into `out` (the reader's hot path: a token handed
  // back by value goes through memory in a way that stalls the processor).
  void next(Token& out);

 private:
  enum class Mode : uint8_t { Normal, Quoted, Heredoc, Sequence };
  struct Frame {
    explicit Frame(Mode m) : mode(m) {}
    Mode mode;
    bool flush = false;       // heredoc opened with "<<-"
    bool bare = false;        // heredoc: a template on its own, without markers
    bool lineStart = false;   // heredoc: at the start of a content line (never set in a bare template)
    uint32_t braces = 0;      // sequence: open "{" inside it
    std::string_view marker;  // heredoc: the closing identifier
  };

  void normal(Frame& f, Token& out);
  void quoted(Token& out);
  void heredoc(Frame& f, Token& out);
  void make(Token& out, Tok type, size_t start) const;
  bool heredocOpener(size_t* end, std::string_view* marker, bool* flush) const;
  bool closingMarker(const Frame& f, size_t* end) const;
  size_t identEnd(size_t i) const;
  bool skipBlockComment();

  std::string_view src_;
  size_t pos_ = 0;
  std::vector<Frame> stack_;
  // Once a search for "*/" failed from some point, none after it can succeed.
  size_t noCommentEndFrom_;
};

// Where the number token that starts with the digit at `i` ends: digits,
// dots and exponents run together into one token.
size_t numberEnd(std::string_view src, size_t i);

// Whether `cp` may start or continue an identifier.
bool isIdentStart(int32_t cp);
bool isIdentContinue(int32_t cp);

}  // namespace hcl::syntax
