#include "probe/aliases.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace probe {

std::string hostAlias(const std::string& host) {
  const char* file = std::getenv("HOSTALIASES");
  if (file == nullptr || *file == '\0' || host.find('.') != std::string::npos) return "";
  std::ifstream in(file);
  std::string line;
  // The file is small by nature; the bound keeps a wrong path (a device, a
  // huge file) from making the look-up endless.
  for (int n = 0; n < 10000 && std::getline(in, line); ++n) {
    std::istringstream words(line);
    std::string alias, name;
    if (!(words >> alias >> name)) continue;
    // Names are compared without regard to ASCII case, as the resolver does.
    if (alias.size() != host.size()) continue;
    bool same = true;
    for (size_t i = 0; i < alias.size() && same; ++i) {
      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      same = lower(alias[i]) == lower(host[i]);
    }
    if (same) return name;
  }
  return "";
}

}  // namespace probe
