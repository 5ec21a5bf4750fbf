// The decoding layer's two routes through a file: plain literals and bodies
// that surely pass their schema read straight from the tree, and everything
// evaluated with the full schema check. Both must give the same values,
// left-overs and diagnostics with the same ranges.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "hcl/testing/decode_routes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const hcl::test::Comparison c = hcl::test::compare(bytes, "fuzz.hcl");
  FUZZ_CHECK(c.mismatch.empty(), c.mismatch);
  return 0;
}
