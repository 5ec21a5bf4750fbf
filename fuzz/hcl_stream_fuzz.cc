// The reader's two ways through a file: parsed whole, and parsed handing
// each top-level block to a sink that dumps and evaluates it before its tree
// is dropped. Both must give the same tree, values and diagnostics.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "hcl/testing/readings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string whole = hcl::readings::whole(bytes, "fuzz.hcl");
  const std::string streamed = hcl::readings::streamed(bytes, "fuzz.hcl");
  FUZZ_CHECK(whole == streamed, "whole:\n" + whole + "streamed:\n" + streamed);
  return 0;
}
