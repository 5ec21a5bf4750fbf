/*
 * Turns the argument list into Options, or into an error that says what was wanted. parseOptions
 * takes leading words as long as optionWord recognises them, and apply checks and stores each one.
 * Rules about combinations are tested after that loop, once all leading options are known, which
 * is what lets them come in any order.
 */
#include "probe/options.h"

#include <charconv>
#include <string_view>

namespace probe {

namespace {

// The option words: "-NAME" or "-NAME=VALUE" with one of these names.
constexpr std::string_view kNames[] = {"config", "explain", "format", "parallel", "timeout", "version"};

// Both parts are views into the argument, so the argument has to outlive the Word.
struct Word {
  std::string_view name;
  std::optional<std::string_view> value;  // after "=", when there is one
};

std::optional<Word> optionWord(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return std::nullopt;
  const size_t eq = arg.find('=');
  // For "-parallel=4" the "=" is at 9, so the name is the 8 characters from 1 and the value is
  // "4". "-version=" has a value too, an empty one.
  Word w{arg.substr(1, eq == std::string_view::npos ? std::string_view::npos : eq - 1), std::nullopt};
  if (eq != std::string_view::npos) w.value = arg.substr(eq + 1);
  for (std::string_view n : kNames) {
    if (w.name == n) return w;
  }
  return std::nullopt;
}

base::Error usage(std::string text) { return base::Error(std::move(text)); }

// A whole number from 1 to `max`, nothing but decimal digits.
base::Result<int64_t> bounded(std::string_view arg, std::string_view digits, int64_t max) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  const bool digitsOnly = digits.find_first_not_of("0123456789") == std::string_view::npos;
  // from_chars accepts a leading minus and stops at the first non-digit, hence the extra tests. A
  // number too large for 64 bits is caught through ec.
  if (digits.empty() || !digitsOnly || ec != std::errc() || end != digits.data() + digits.size() || v < 1 || v > max) {
    return base::Fail(usage(std::string(arg) + ": want 1 to " + std::to_string(max)));
  }
  return v;
}

// Reads one option word into `o`.
base::Status apply(const std::string& arg, const Word& w, Options& o, bool& parallelGiven, bool& timeoutGiven) {
  const std::string name(w.name);
  if (name == "config" || name == "explain" || name == "version") {
    // An empty value is refused too, so "-config=" is an error.
    if (w.value) return base::Fail(usage(arg + ": -" + name + " takes no value"));
    (name == "config" ? o.config : name == "explain" ? o.explain : o.version) = true;
    return base::Status::Ok();
  }
  if (name == "format") {
    if (!w.value) return base::Fail(usage("-format: want -format=json"));
    if (*w.value != "json") return base::Fail(usage(arg + ": want json"));
    o.json = true;
    return base::Status::Ok();
  }
  const bool parallel = name == "parallel";
  const int64_t max = parallel ? kMaxParallel : kMaxTimeout;
  if (!w.value) {
    return base::Fail(
        usage("-" + name + ": want -" + name + (parallel ? "=N" : "=S") + " from 1 to " + std::to_string(max)));
  }
  auto v = bounded(arg, *w.value, max);
  if (!v.ok()) return base::Fail(std::move(v).error());
  if (parallel) {
    o.parallel = static_cast<int>(*v);
    parallelGiven = true;
  } else {
    o.timeout = *v;
    timeoutGiven = true;
  }
  return base::Status::Ok();
}

}  // namespace

base::Result<Options> parseOptions(const std::vector<std::string>& args) {
  Options o;
  // Kept apart from the values, because "-parallel=8" equals the default and would otherwise look
  // as if it had not been given.
  bool parallelGiven = false, timeoutGiven = false;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const auto w = optionWord(args[i]);
    if (!w) break;
    // The first bad word ends the parse, so "-version -parallel=0" is an error although the
    // version was asked for.
    if (auto st = apply(args[i], *w, o, parallelGiven, timeoutGiven); !st.ok()) return base::Fail(st.error());
  }
  // -version asks for nothing else: what goes with it is not looked at.
  if (o.version) return o;
  if (o.config) {
    if (i < args.size()) {
      return base::Fail(usage("-config probes the configured servers and takes no server name: \"" + args[i] + "\""));
    }
    return o;
  }
  // -explain is not tested here, as it goes with either form.
  if (o.json || parallelGiven) return base::Fail(usage("-format=json and -parallel=N go with -config"));
  if (timeoutGiven) return base::Fail(usage("-timeout=S goes with -config"));
  if (i < args.size()) o.fqdn = args[i];
  return o;
}

}  // namespace probe
