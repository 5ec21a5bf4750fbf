// The formatter: the pieces of any input give it back whole; a file with
// syntax errors is left as it is; otherwise the formatted file reads as the
// same tree with the same values, and formatting it again changes nothing.
// Read as the linter reads server files (lone backslashes doubled), the
// file's own backslashes are written back, never one more or one less.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "c2/utils.h"
#include "check.h"
#include "hcl/format.h"
#include "hcl/format/testing/meaning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string kept = hcl::formatting::meaningKept(bytes);
  FUZZ_CHECK(kept.empty(), kept);

  const std::string read = c2::FixSlashes(bytes);
  hcl::Formatted f = hcl::formatAsRead(bytes, read, "servers.hcl");
  auto backslashes = [](const std::string& s) { return std::count(s.begin(), s.end(), '\\'); };
  FUZZ_CHECK(backslashes(f.text) == backslashes(bytes), f.text);
  if (!f.diags.hasErrors()) {
    hcl::Formatted again = hcl::formatAsRead(f.text, c2::FixSlashes(f.text), "servers.hcl");
    FUZZ_CHECK(!again.diags.hasErrors() && again.text == f.text, f.text + "\nthen:\n" + again.text);
  }
  return 0;
}
