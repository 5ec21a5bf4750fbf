#include "hcl/format/pieces.h"

#include "hcl/syntax/scanner.h"

namespace hcl::lossless {

namespace {

// Splits a stretch the scanner stepped over (only spacing and comments can
// be there) into pieces.
void splitGap(std::string_view src, size_t from, size_t to, std::vector<Piece>& out) {
  auto add = [&](Kind k, size_t s, size_t e) {
    out.push_back(Piece{k, syntax::Tok::Eof, static_cast<uint32_t>(s), static_cast<uint32_t>(e)});
  };
  size_t i = from;
  while (i < to) {
    char c = src[i];
    size_t e = i;
    if (c == '#' || (c == '/' && i + 1 < to && src[i + 1] == '/')) {
      // The scanner ended the comment before its line break (or at `to`).
      add(Kind::LineComment, i, to);
      return;
    }
    if (c == '/' && i + 1 < to && src[i + 1] == '*') {
      size_t close = src.find("*/", i + 2);
      e = close == std::string_view::npos || close + 2 > to ? to : close + 2;
      add(Kind::BlockComment, i, e);
    } else {
      while (e < to && src[e] != '#' && src[e] != '/') ++e;
      if (e == i) ++e;  // a lone "/" cannot be skipped; kept whole all the same
      add(Kind::Space, i, e);
    }
    i = e;
  }
}

}  // namespace

std::vector<Piece> pieces(std::string_view src) {
  std::vector<Piece> out;
  syntax::Scanner scanner(src);
  size_t at = 0;
  if (src.substr(0, 3) == "\xEF\xBB\xBF") {
    out.push_back(Piece{Kind::Bom, syntax::Tok::Eof, 0, 3});
    at = 3;
  }
  for (;;) {
    syntax::Token t;
    scanner.next(t);
    if (t.start > at) splitGap(src, at, t.start, out);
    if (t.type == syntax::Tok::Eof) break;
    out.push_back(Piece{Kind::Token, t.type, t.start, t.end});
    at = t.end;
  }
  return out;
}

}  // namespace hcl::lossless
