// The linter's command line and the duration reader over arbitrary words.
// A duration that is read prints in a form that reads back to the same
// value; the option reader either gives options or an exit status of 0 or 2.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "flags/duration.h"
#include "flags/linter_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto d = flags::parseDuration(text); d.ok()) {
    const std::string shown = flags::formatDuration(*d);
    auto back = flags::parseDuration(shown);
    FUZZ_CHECK(back.ok() && *back == *d, std::string(text) + " -> " + shown);
  }

  // Words separated by NUL bytes, as a command line arrives.
  std::vector<std::string> args = {"linter"};
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\0', start), text.size());
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::ostringstream err;
  flags::Parsed parsed = flags::parseLinterOptions(args, err);
  if (!parsed.options) FUZZ_CHECK(parsed.exitStatus == 0 || parsed.exitStatus == 2, err.str());
  return 0;
}
