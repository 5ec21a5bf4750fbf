/*
 * Keeps a list of typed options, each pointing at a caller's variable, and fills those variables
 * from command-line words. The definition methods record the name, kind, target and default text;
 * parse then looks up each word, converts its value and writes straight through the target
 * pointer. Options must therefore be defined before parsing. A bad word ends the parse with an
 * error line and the usage, but values stored by earlier words stay in their targets.
 */
#include "flags/flagset.h"

#include <algorithm>

#include "flags/duration.h"
#include "base/quote.h"

namespace flags {

namespace {
// Only these exact spellings count; "yes" or an empty text gives nullopt, which the caller reports
// as an error.
std::optional<bool> readBool(std::string_view v) {
  if (v == "1" || v == "t" || v == "T" || v == "TRUE" || v == "true" || v == "True") return true;
  if (v == "0" || v == "f" || v == "F" || v == "FALSE" || v == "false" || v == "False") return false;
  return std::nullopt;
}
}  // namespace

// The default is turned into text now, so a usage printed after parse has changed the target still
// shows the original default.
void FlagSet::boolVar(bool* target, std::string name, std::string help) {
  flags_.push_back({std::move(name), std::move(help), Kind::Bool, target, *target ? "true" : "", {}});
}

void FlagSet::durationVar(std::chrono::nanoseconds* target, std::string name, std::string help) {
  flags_.push_back({std::move(name),
                    std::move(help),
                    Kind::Duration,
                    target,
                    target->count() != 0 ? formatDuration(*target) : "",
                    {}});
}

void FlagSet::stringVar(std::string* target, std::string name, std::string help) {
  flags_.push_back(
      {std::move(name), std::move(help), Kind::String, target, target->empty() ? "" : base::quote(*target), {}});
}

// Relies on stringVar having just appended the entry, so back() is the new option.
void FlagSet::choiceVar(std::string* target, std::string name, std::string help, std::vector<std::string> choices) {
  stringVar(target, std::move(name), std::move(help));
  flags_.back().choices = std::move(choices);
}

// Compares names exactly, case included; with duplicate names the first definition wins. The
// pointer refers into flags_, so defining another option may invalidate it.
const FlagSet::Flag* FlagSet::find(std::string_view name) const {
  for (const auto& f : flags_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The casts hold because each definition method pairs its kind with the matching target type. A
// target is written only after its value has been accepted.
bool FlagSet::set(const Flag& f, std::string_view value) {
  switch (f.kind) {
    case Kind::Bool: {
      auto b = readBool(value);
      if (!b) return false;
      *static_cast<bool*>(f.target) = *b;
      return true;
    }
    case Kind::Duration: {
      auto d = parseDuration(value);
      if (!d) return false;
      *static_cast<std::chrono::nanoseconds*>(f.target) = *d;
      return true;
    }
    case Kind::String:
      if (!f.choices.empty() && std::find(f.choices.begin(), f.choices.end(), value) == f.choices.end()) return false;
      *static_cast<std::string*>(f.target) = std::string(value);
      return true;
  }
  return false;
}

std::string FlagSet::usage() const {
  std::vector<const Flag*> sorted;
  // Sorts pointers, leaving flags_ in definition order.
  for (const auto& f : flags_) sorted.push_back(&f);
  std::sort(sorted.begin(), sorted.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });
  std::string out = "Usage of " + program_ + ":\n";
  for (const Flag* f : sorted) {
    out += "  -";
    out += f->name;
    if (f->kind == Kind::Duration) out += " duration";
    if (f->kind == Kind::String) out += " string";
    out += "\n    \t";
    out += f->help;
    if (!f->defaultText.empty()) {
      out += " (default ";
      out += f->defaultText;
      out += ')';
    }
    out += '\n';
  }
  return out;
}

// Returns the exit status so that parse can hand it straight back.
std::optional<int> FlagSet::fail(std::ostream& err, const std::string& line) const {
  err << line << '\n' << usage();
  err.flush();
  return 2;
}

std::optional<int> FlagSet::parse(const std::vector<std::string>& words, std::ostream& err) {
  size_t i = 0;
  while (i < words.size()) {
    const std::string& word = words[i];
    if (word.size() < 2 || word[0] != '-') break;  // a positional word or a lone "-"
    size_t dashes = 1;
    if (word[1] == '-') {
      dashes = 2;
      if (word.size() == 2) {  // "--" ends the options and is itself taken
        ++i;
        break;
      }
    }
    std::string_view name = std::string_view(word).substr(dashes);
    // Refuses "---x", "-=x" and "--=x".
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return fail(err, "bad flag syntax: " + word);
    }
    ++i;
    std::optional<std::string_view> value;
    // Splits at the first "=", so "-path=a=b" has the value "a=b", and "-path=" has an empty value
    // rather than none.
    if (auto eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Looked up before the help check, so a defined option named "h" or "help" would take
    // precedence.
    const Flag* f = find(name);
    if (f == nullptr) {
      if (name == "help" || name == "h") {
        err << usage();
        err.flush();
        return 0;
      }
      return fail(err, "flag provided but not defined: -" + std::string(name));
    }
    if (f->kind == Kind::Bool) {
      if (!set(*f, value.value_or("true"))) {
        // `value` is set here: the substitute "true" is always readable, so only a written value
        // can fail.
        return fail(err,
                    "invalid boolean value " + base::quote(*value) + " for -" + std::string(name) + ": parse error");
      }
      continue;
    }
    if (!value) {
      if (i >= words.size()) return fail(err, "flag needs an argument: -" + std::string(name));
      // The next word is taken whatever it looks like: "-path -debug" sets the path to "-debug".
      value = words[i++];
    }
    if (!set(*f, *value)) {
      return fail(err, "invalid value " + base::quote(*value) + " for flag -" + std::string(name) + ": parse error");
    }
  }
  // Reached only when no word was refused; after an error or a help request rest_ keeps its former
  // content.
  rest_.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
  return std::nullopt;
}

}  // namespace flags
