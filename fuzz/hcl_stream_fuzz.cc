// The reader's ways through a file: parsed whole, and parsed handing each
// top-level block to a sink that dumps and evaluates it before its tree is
// dropped, must give the same tree, values and diagnostics; and parsed whole
// with and without the shortcut for plain blocks, the same tree with every
// span, the same diagnostics and the same memory held.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "hcl/testing/readings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string whole = hcl::test::whole(bytes, "fuzz.hcl");
  const std::string streamed = hcl::test::streamed(bytes, "fuzz.hcl");
  FUZZ_CHECK(whole == streamed, "whole:\n" + whole + "streamed:\n" + streamed);
  const std::string shortcut = hcl::test::shortcutDifference(bytes, "fuzz.hcl");
  FUZZ_CHECK(shortcut.empty(), shortcut);
  return 0;
}
