#pragma once

#include <string>
#include <string_view>

// The canonical layout of native-syntax source, changing only the blanks
// between tokens: two blanks of indent per open bracket level that spans
// lines, one blank or none between tokens by their kinds, the `=` of
// consecutive one-line attributes and the comments ending consecutive lines
// each aligned in a column. Comments, blank lines, line endings and the text
// of templates and heredocs are written as they are; a leading byte-order
// mark is dropped.
namespace hcl::formatting {

// Lays out `read`, the text as its reader parses it, which is `original`
// with bytes inserted (or `original` itself): the tokens and comments of
// `read` decide the layout, and each one is written with the bytes of
// `original` it came from, so an inserted byte is never written.
std::string layout(std::string_view read, std::string_view original);

}  // namespace hcl::formatting
