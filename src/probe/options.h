#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace probe {

// What the command line asks for. Every leading word that is one of the
// options ("-NAME" or "-NAME=VALUE" with one of the names below) is an
// option, in any order; the first other word is the server name, and words
// after it are ignored, as they always were.
struct Options {
  bool config = false;              // -config: probe every configured server
  bool explain = false;             // -explain: say why a login was not Kerberos
  bool version = false;             // -version: print the name and version, and nothing else
  bool json = false;                // -format=json (with -config)
  int parallel = 8;                 // -parallel=N (with -config)
  int64_t timeout = 15;             // -timeout=S seconds (with -config)
  std::optional<std::string> fqdn;  // the server name of the single form
};

inline constexpr int kMaxParallel = 256;
inline constexpr int64_t kMaxTimeout = 3600;

// Reads the arguments after the program name. Every error is a usage
// error: it names the word at fault and what is wanted.
base::Result<Options> parseOptions(const std::vector<std::string>& args);

}  // namespace probe
