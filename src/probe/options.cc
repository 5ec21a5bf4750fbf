#include "probe/options.h"

#include <charconv>
#include <string_view>

namespace probe {

namespace {

// The digits after `prefix`, when `arg` is `prefix` followed by one or more
// decimal digits and nothing else.
std::optional<std::string_view> digitsAfter(std::string_view arg, std::string_view prefix) {
  if (arg.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = arg.substr(prefix.size());
  if (rest.empty()) return std::nullopt;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return rest;
}

base::Result<int64_t> bounded(std::string_view arg, std::string_view digits, int64_t max) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size() || v < 1 || v > max) {
    return base::Fail(base::Error(std::string(arg) + ": want 1 to " + std::to_string(max)));
  }
  return v;
}

}  // namespace

base::Result<Options> parseOptions(const std::vector<std::string>& args) {
  Options o;
  bool parallelGiven = false;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-config") {
      o.config = true;
    } else if (a == "-explain") {
      o.explain = true;
    } else if (a == "-format=json") {
      o.json = true;
    } else if (auto d = digitsAfter(a, "-parallel=")) {
      auto v = bounded(a, *d, kMaxParallel);
      if (!v.ok()) return base::Fail(std::move(v).error());
      o.parallel = static_cast<int>(*v);
      parallelGiven = true;
    } else if (auto t = o.config ? digitsAfter(a, "-timeout=") : std::nullopt) {
      auto v = bounded(a, *t, kMaxTimeout);
      if (!v.ok()) return base::Fail(std::move(v).error());
      o.timeout = *v;
    } else {
      break;
    }
  }
  if (o.config) {
    if (i < args.size()) {
      return base::Fail(base::Error("-config probes the configured servers and takes no server name: \"" +
                                    args[i] + "\""));
    }
    return o;
  }
  if (o.json || parallelGiven) {
    return base::Fail(base::Error("-format=json and -parallel=N go with -config"));
  }
  if (i < args.size()) o.fqdn = args[i];
  return o;
}

}  // namespace probe
