#include "hcl/format/pieces.h"

namespace hcl::lossless {

namespace {

Piece make(Kind k, size_t start, size_t end) {
  return Piece{k, syntax::Tok::Eof, static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
}

}  // namespace

// The first piece of a stretch the scanner stepped over, from at_ to `to`:
// only the mark, spacing and comments can be there.
Piece PieceReader::gap(size_t to) const {
  const size_t i = at_;
  if (i == 0 && src_.substr(0, 3) == "\xEF\xBB\xBF") return make(Kind::Bom, 0, 3);
  char c = src_[i];
  // The scanner ends a line comment before its line break (or at the end).
  if (c == '#' || (c == '/' && i + 1 < to && src_[i + 1] == '/')) return make(Kind::LineComment, i, to);
  if (c == '/' && i + 1 < to && src_[i + 1] == '*') {
    size_t close = src_.find("*/", i + 2);
    return make(Kind::BlockComment, i, close == std::string_view::npos || close + 2 > to ? to : close + 2);
  }
  size_t e = i + 1;
  while (e < to && src_[e] != '#' && src_[e] != '/') ++e;
  return make(Kind::Space, i, e);
}

bool PieceReader::next(Piece& out) {
  if (!haveToken_) {
    scanner_.next(token_);
    haveToken_ = true;
  }
  if (at_ < token_.start) {
    out = gap(token_.start);
    at_ = out.end;
    return true;
  }
  if (token_.type == syntax::Tok::Eof) return false;
  out = Piece{Kind::Token, token_.type, token_.start, token_.end};
  at_ = token_.end;
  haveToken_ = false;
  return true;
}

std::vector<Piece> pieces(std::string_view src) {
  std::vector<Piece> out;
  PieceReader reader(src);
  Piece p;
  while (reader.next(p)) out.push_back(p);
  return out;
}

}  // namespace hcl::lossless
