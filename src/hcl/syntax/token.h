#pragma once

#include <cstdint>
#include <string_view>

#include "hcl/pos.h"

namespace hcl::syntax {

// The kinds of token the scanner produces. The ones after Eof are not part
// of the language; they exist so that the reader can name the mistake.
enum class Tok : uint8_t {
  OBrace,
  CBrace,
  OBrack,
  CBrack,
  OParen,
  CParen,
  OQuote,
  CQuote,
  OHeredoc,
  CHeredoc,
  Star,
  Slash,
  Plus,
  Minus,
  Percent,
  Equal,
  EqualOp,
  NotEqual,
  LessThan,
  LessThanEq,
  GreaterThan,
  GreaterThanEq,
  And,
  Or,
  Bang,
  Dot,
  Comma,
  Ellipsis,
  FatArrow,
  Question,
  Colon,
  TemplateInterp,   // "${" or "${~"
  TemplateControl,  // "%{" or "%{~"
  TemplateSeqEnd,   // "}" or "~}" closing an interpolation or directive
  QuotedLit,        // literal run of a quoted template, escapes not yet processed
  StringLit,        // literal run of a heredoc (one line at most)
  NumberLit,
  Ident,
  Newline,
  Eof,
  // Mistakes.
  BitwiseAnd,
  BitwiseOr,
  BitwiseNot,
  BitwiseXor,
  StarStar,
  Apostrophe,
  Backtick,
  Semicolon,
  Invalid,        // a character the language does not use
  BadUtf8,        // a byte that is not part of valid UTF-8
  QuotedNewline,  // a line break inside a quoted template
};

struct Token {
  Tok type = Tok::Eof;
  uint32_t start = 0;
  uint32_t end = 0;
  Span span() const { return Span{start, end}; }
};

}  // namespace hcl::syntax
