/*
 * Runs whole command lines through parseLinterOptions and compares the resulting options, exit
 * status and exact error output. Accepted lines must leave the error stream empty, while refused
 * ones must give no options and the full expected text. The expected usage is spelled out once and
 * shared by the refusal rows and the usage test, so a change to an option's name, help or default
 * has to be made there too.
 */
#include "flags/linter_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "flags/duration.h"

namespace flags {
namespace {

// Options stand in name order, not in the order they are defined. A default is shown only when it
// is not the kind's zero, so the switches, all off at first, have none. Text defaults are quoted
// and durations are not.
const std::string kUsage =
    "Usage of ./linter:\n"
    "  -debug\n"
    "    \tdebug\n"
    "  -format string\n"
    "    \treport format: text, json, sarif or github (default \"text\")\n"
    "  -lsp\n"
    "    \tserve the language server protocol on standard input and output\n"
    "  -once\n"
    "    \tlint the path folder one time and exit: status 0 when nothing was found, 1 otherwise\n"
    "  -path string\n"
    "    \tpath to watch for changes (default \"servers\")\n"
    "  -tick duration\n"
    "    \ttick frequency - always lint at least this often (default 1m0s)\n"
    "  -trace\n"
    "    \ttrace\n"
    "  -version\n"
    "    \tprint the program's name and version and exit\n"
    "  -watch duration\n"
    "    \twatch frequency - watch for file changes this often (default 1s)\n";

// Puts five of the options on one line, so that a failed row shows them all at once. The once,
// format and version options have tests of their own.
std::string describe(const LinterOptions& o) {
  return std::string("debug=") + (o.debug ? "on" : "off") + " trace=" + (o.trace ? "on" : "off") +
         " watch=" + formatDuration(o.watch) + " tick=" + formatDuration(o.tick) + " path=" + o.path;
}

// Puts the program word in front, because parseLinterOptions takes the first word as the name for
// the usage and reads options only from the second on.
std::vector<std::string> words(std::initializer_list<std::string> rest) {
  std::vector<std::string> w{"./linter"};
  w.insert(w.end(), rest);
  return w;
}

// Each row must be accepted without any output, including those with leftover words, since plain
// watch mode ignores whatever follows the options.
TEST(LinterOptions, Accepted) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  // A duration or text option takes the next word even when it starts with "-", so "-path -debug"
  // leaves debug off. "-path=" stores an empty path instead of falling back to the default.
  // "-tick=0" needs no unit, and a negative watch period is accepted as well. In the last rows
  // "x", "-", "--" or an empty word ends the options, so the "-debug" behind it has no effect.
  const Case cases[] = {
      {words({}), "debug=off trace=off watch=1s tick=1m0s path=servers"},
      {words({"-debug"}), "debug=on trace=off watch=1s tick=1m0s path=servers"},
      {words({"--trace", "-debug"}), "debug=on trace=on watch=1s tick=1m0s path=servers"},
      {words({"-debug=false", "-trace=T"}), "debug=off trace=on watch=1s tick=1m0s path=servers"},
      {words({"-watch", "5s", "-tick", "2m"}), "debug=off trace=off watch=5s tick=2m0s path=servers"},
      {words({"-tick=90s", "--watch=500ms"}), "debug=off trace=off watch=500ms tick=1m30s path=servers"},
      {words({"-path=C:\\cfg"}), "debug=off trace=off watch=1s tick=1m0s path=C:\\cfg"},
      {words({"-path", "-debug"}), "debug=off trace=off watch=1s tick=1m0s path=-debug"},
      {words({"-path="}), "debug=off trace=off watch=1s tick=1m0s path="},
      {words({"-path=a=b"}), "debug=off trace=off watch=1s tick=1m0s path=a=b"},
      {words({"-watch=-1s", "-tick=0"}), "debug=off trace=off watch=-1s tick=0s path=servers"},
      // A switch never takes the next word; "true" ends the options.
      {words({"-debug", "true", "-trace"}), "debug=on trace=off watch=1s tick=1m0s path=servers"},
      {words({"x", "-debug"}), "debug=off trace=off watch=1s tick=1m0s path=servers"},
      {words({"-", "-debug"}), "debug=off trace=off watch=1s tick=1m0s path=servers"},
      {words({"--", "-debug"}), "debug=off trace=off watch=1s tick=1m0s path=servers"},
      {words({"-trace", "--", "-verbose"}), "debug=off trace=on watch=1s tick=1m0s path=servers"},
      {words({"", "-debug"}), "debug=off trace=off watch=1s tick=1m0s path=servers"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    Parsed p = parseLinterOptions(c.args, err);
    // Stops the test before the empty optional would be read, and shows the error text that
    // explains the refusal.
    ASSERT_TRUE(p.options.has_value()) << c.want << "\n" << err.str();
    EXPECT_EQ(describe(*p.options), c.want);
    EXPECT_EQ(err.str(), "");
  }
}

// Covers the two options that make leftover words an error. None of these rows has a leftover
// word, so all are accepted.
TEST(LinterOptions, OnceAndFormat) {
  struct Case {
    std::vector<std::string> args;
    bool once;
    std::string format;
  };
  // A report format does not need -once: "sarif" is accepted with it switched off. The closing
  // "--" in the last row is consumed by the parser and so does not count as a leftover word.
  const Case cases[] = {
      {words({}), false, "text"},
      {words({"-once"}), true, "text"},
      {words({"-once", "-format=json"}), true, "json"},
      {words({"-format", "sarif", "--once=false"}), false, "sarif"},
      {words({"--format=github", "-path=x"}), false, "github"},
      {words({"-format=text"}), false, "text"},
      {words({"-once", "-format=json", "--"}), true, "json"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    Parsed p = parseLinterOptions(c.args, err);
    ASSERT_TRUE(p.options.has_value()) << err.str();
    EXPECT_EQ(p.options->once, c.once) << c.args.size();
    EXPECT_EQ(p.options->format, c.format);
    EXPECT_EQ(err.str(), "");
  }
}

// -version is a switch like the others: any spelling a switch takes.
TEST(LinterOptions, Version) {
  struct Case {
    std::vector<std::string> args;
    bool version;
  };
  // Parsing only records the switch, so these rows still return options and write nothing. After
  // "x" or "--" the word "-version" is a leftover, which is ignored here because neither -once nor
  // a report format is given.
  const Case cases[] = {
      {words({}), false},
      {words({"-version"}), true},
      {words({"--version"}), true},
      {words({"-version=true"}), true},
      {words({"-version=false"}), false},
      {words({"-debug", "-version", "-path=x"}), true},
      {words({"x", "-version"}), false},
      {words({"--", "-version"}), false},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    Parsed p = parseLinterOptions(c.args, err);
    ASSERT_TRUE(p.options.has_value()) << err.str();
    EXPECT_EQ(p.options->version, c.version) << c.args.back();
    EXPECT_EQ(err.str(), "");
  }
}

// Each row ends the program: no options come back, only a status and the text for the error
// stream. Asking for help gives status 0 and the bare usage; any other row gives status 2 and one
// error line ahead of the usage.
TEST(LinterOptions, Refused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // The whole output, compared exactly, so a second message or a missing usage text also fails
    // the row.
    std::string wantErr;
  };
  // Help ends the parse at once, so the unknown "-verbose" after it is never reached, and
  // "-help=1" works because the value is split off before the name is checked. Messages show one
  // dash however many were typed. "-watch 1" lacks a unit and 9999999h exceeds the limit of about
  // 2562047 hours, yet both read "parse error", as the duration parser's own message is not passed
  // on. With "-once x -debug" only the first leftover word is named. The escape character in the
  // last row is printed as visible text.
  const Case cases[] = {
      {words({"-h"}), 0, kUsage},
      {words({"--help", "-verbose"}), 0, kUsage},
      {words({"-help=1"}), 0, kUsage},
      {words({"-verbose"}), 2, "flag provided but not defined: -verbose\n" + kUsage},
      {words({"--verbose=1"}), 2, "flag provided but not defined: -verbose\n" + kUsage},
      {words({"-debug", "-Debug"}), 2, "flag provided but not defined: -Debug\n" + kUsage},
      {words({"---x"}), 2, "bad flag syntax: ---x\n" + kUsage},
      {words({"-=x"}), 2, "bad flag syntax: -=x\n" + kUsage},
      {words({"--=x"}), 2, "bad flag syntax: --=x\n" + kUsage},
      {words({"-tick"}), 2, "flag needs an argument: -tick\n" + kUsage},
      {words({"-watch=1s", "--path"}), 2, "flag needs an argument: -path\n" + kUsage},
      {words({"-tick=abc"}), 2, "invalid value \"abc\" for flag -tick: parse error\n" + kUsage},
      {words({"-watch", "1"}), 2, "invalid value \"1\" for flag -watch: parse error\n" + kUsage},
      {words({"-tick=9999999h"}), 2, "invalid value \"9999999h\" for flag -tick: parse error\n" + kUsage},
      {words({"-debug=yes"}), 2, "invalid boolean value \"yes\" for -debug: parse error\n" + kUsage},
      {words({"-trace="}), 2, "invalid boolean value \"\" for -trace: parse error\n" + kUsage},
      {words({"-debug=\"\t"}), 2, "invalid boolean value \"\\\"\\t\" for -debug: parse error\n" + kUsage},
      {words({"-format=xml"}), 2, "invalid value \"xml\" for flag -format: parse error\n" + kUsage},
      {words({"-format", "JSON"}), 2, "invalid value \"JSON\" for flag -format: parse error\n" + kUsage},
      {words({"-once=maybe"}), 2, "invalid boolean value \"maybe\" for -once: parse error\n" + kUsage},
      {words({"-version=1.0"}), 2, "invalid boolean value \"1.0\" for -version: parse error\n" + kUsage},
      {words({"-Version"}), 2, "flag provided but not defined: -Version\n" + kUsage},
      // With -once or a report format, a word after the options is refused.
      {words({"-once", "-format=json", "other/servers"}), 2, "not an option: \"other/servers\"\n" + kUsage},
      {words({"-once", "x", "-debug"}), 2, "not an option: \"x\"\n" + kUsage},
      {words({"-format=sarif", "--", "servers"}), 2, "not an option: \"servers\"\n" + kUsage},
      {words({"-once", "-"}), 2, "not an option: \"-\"\n" + kUsage},
      {words({"-format=github", "a\x1b[2J"}), 2, "not an option: \"a\\x1b[2J\"\n" + kUsage},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    Parsed p = parseLinterOptions(c.args, err);
    // EXPECT is enough here, since nothing reads the options; the status and text are still
    // checked when this fails.
    EXPECT_FALSE(p.options.has_value()) << c.args.back();
    EXPECT_EQ(p.exitStatus, c.status) << c.args.back();
    EXPECT_EQ(err.str(), c.wantErr);
  }
}

// The usage names the program exactly as it was typed.
TEST(LinterOptions, UsageNamesTheProgramAsTyped) {
  // Asking for the usage directly must give the same text as a refused command line prints, as
  // both build the same option set.
  EXPECT_EQ(linterUsage("./linter"), kUsage);
  std::ostringstream err;
  Parsed p = parseLinterOptions({"C:\\tools\\linter.exe", "-x"}, err);
  EXPECT_EQ(p.exitStatus, 2);
  // Only the first line depends on the program word, so the expected text swaps that line and
  // keeps the rest of kUsage from after its first line break. The backslashes appear single and
  // unquoted.
  EXPECT_EQ(err.str(), "flag provided but not defined: -x\nUsage of C:\\tools\\linter.exe:\n" +
                           kUsage.substr(kUsage.find('\n') + 1));
}

}  // namespace
}  // namespace flags
