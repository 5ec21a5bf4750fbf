#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace flags {

// A set of named options read from command-line words: "-name" and
// "--name" set a switch on, "-name=value" sets any option, "-name value"
// sets a duration or text option. Reading stops at the first word that is
// not an option, at a lone "-" and after "--".
class FlagSet {
 public:
  // `program` is shown in the usage text ("Usage of <program>:").
  explicit FlagSet(std::string program) : program_(std::move(program)) {}

  // Defines an option bound to `target`, which holds the default on entry.
  // `target` must outlive the set.
  void boolVar(bool* target, std::string name, std::string help);
  void durationVar(std::chrono::nanoseconds* target, std::string name, std::string help);
  void stringVar(std::string* target, std::string name, std::string help);
  // A text option that takes only one of `choices`; any other value is a
  // bad word, reported like a value that cannot be read.
  void choiceVar(std::string* target, std::string name, std::string help, std::vector<std::string> choices);

  // Reads `words` (the words after the program name). Returns nothing when
  // the program goes on, or the exit status to end with: 0 after "-h" or
  // "-help" (usage written to `err`), 2 after a bad word (one error line and
  // the usage written to `err`).
  std::optional<int> parse(const std::vector<std::string>& words, std::ostream& err);

  // The words left after the options.
  const std::vector<std::string>& rest() const { return rest_; }

  // "Usage of <program>:" and two lines per option in ascending name order.
  std::string usage() const;

 private:
  enum class Kind { Bool, Duration, String };
  struct Flag {
    std::string name;
    std::string help;
    Kind kind;
    void* target;
    std::string defaultText;           // the default as the usage shows it; empty for the kind's zero
    std::vector<std::string> choices;  // a text option's allowed values; empty: any
  };

  const Flag* find(std::string_view name) const;
  // Sets the value; false when the text cannot be read.
  static bool set(const Flag& f, std::string_view value);
  std::optional<int> fail(std::ostream& err, const std::string& line) const;

  std::string program_;
  std::vector<Flag> flags_;
  std::vector<std::string> rest_;
};

}  // namespace flags
