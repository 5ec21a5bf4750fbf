#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace probe {

// What the command line asks for. Only the exact option words in front of
// the server name count as options; any other first argument is the server
// name, as it always was.
struct Options {
  bool config = false;   // -config: probe every configured server
  bool explain = false;  // -explain: say why a login was not Kerberos
  bool json = false;     // -format=json (with -config)
  int parallel = 8;      // -parallel=N (with -config)
  int64_t timeout = 15;  // -timeout=N seconds, only after -config
  std::optional<std::string> fqdn;  // the server name of the single form
};

inline constexpr int kMaxParallel = 256;
inline constexpr int64_t kMaxTimeout = 3600;

// Reads the arguments after the program name.
base::Result<Options> parseOptions(const std::vector<std::string>& args);

}  // namespace probe
