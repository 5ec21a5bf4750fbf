#include "hcl/format.h"

#include "hcl/format/layout.h"
#include "hcl/syntax/parser.h"

namespace hcl {

Formatted format(std::string_view bytes, std::string filename) {
  return formatAsRead(bytes, std::string(bytes), std::move(filename));
}

Formatted formatAsRead(std::string_view bytes, std::string read, std::string filename) {
  Formatted out;
  // Only whether the file reads without errors matters here: no block's tree
  // is kept once it has been read, so what the parsed file holds is mostly
  // the text, which the layout then reads.
  syntax::Parsed parsed = syntax::parseConfig(
      std::move(read), std::move(filename), [](const syntax::Block&, const Source&) { return syntax::Kept::Nothing; });
  out.diags = std::move(parsed.diags);
  if (out.diags.hasErrors()) {
    out.text = std::string(bytes);
    return out;
  }
  out.text = formatting::layout(parsed.file->bytes, bytes);
  out.changed = out.text != bytes;
  return out;
}

}  // namespace hcl
