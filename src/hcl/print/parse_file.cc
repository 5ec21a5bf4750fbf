#include <fstream>
#include <limits>

#include "base/quote.h"
#include "base/text_file.h"
#include "hcl/print/printer.h"

namespace hcl {

syntax::Parsed parseFile(const std::string& path) {
  auto refused = [&](std::string summary, std::string detail) {
    syntax::Parsed out = syntax::parseConfig("", path);
    Diagnostic d;
    d.summary = std::move(summary);
    d.detail = std::move(detail);
    out.diags.add(std::move(d));
    return out;
  };
  auto unreadable = [&] {
    return refused("Failed to read file", "The configuration file " + base::quote(path) + " could not be read.");
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable();
  // Read in pieces rather than by the size the stream reports, which a
  // directory or a device does not give truthfully; spans are 32-bit byte
  // offsets, so reading stops once the file reaches that bound.
  std::string bytes;
  char buf[64 * 1024];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    if (bytes.size() >= std::numeric_limits<uint32_t>::max())
      return refused("File too large", "The reader accepts files of less than 4 GiB.");
  }
  if (in.bad()) return unreadable();
  if (hcl::Status utf8 = base::requireUtf8Text(path, bytes); !utf8)
    return refused("Invalid file encoding", utf8.error().message() + ".");
  return syntax::parseConfig(std::move(bytes), path);
}

}  // namespace hcl
