#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hcl/syntax/scanner.h"
#include "hcl/syntax/token.h"

// A lossless reading of native-syntax source: every byte of the input lies
// in exactly one piece, in order, so that concatenating the pieces gives the
// input back. The scanner's tokens are Token pieces; what the scanner steps
// over (spacing, comments, a leading byte-order mark) becomes pieces too.
namespace hcl::lossless {

enum class Kind : uint8_t {
  Token,         // one token of the scanner (tok says which)
  Space,         // a run of blanks and tabs outside any template
  LineComment,   // "#" or "//" up to (not including) the line break
  BlockComment,  // "/*" through "*/", line breaks included
  Bom,           // the byte-order mark at the very start
};

struct Piece {
  Kind kind = Kind::Token;
  syntax::Tok tok = syntax::Tok::Eof;  // for Token pieces
  uint32_t start = 0;
  uint32_t end = 0;
};

// The pieces of a source one at a time, as the scanner goes.
class PieceReader {
 public:
  explicit PieceReader(std::string_view src) : src_(src), scanner_(src) {}

  // The next piece; false after the last one.
  bool next(Piece& out);

 private:
  Piece gap(size_t to) const;

  std::string_view src_;
  syntax::Scanner scanner_;
  syntax::Token token_;
  bool haveToken_ = false;
  size_t at_ = 0;
};

// All the pieces of `src`, in order, covering it without gaps.
std::vector<Piece> pieces(std::string_view src);

}  // namespace hcl::lossless
