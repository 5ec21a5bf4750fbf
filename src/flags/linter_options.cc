#include "flags/linter_options.h"

#include "base/quote.h"
#include "flags/flagset.h"

namespace flags {

namespace {
// The linter's options, bound to `o`, in the order of their definition.
FlagSet linterFlags(const std::string& program, LinterOptions& o) {
  FlagSet set(program);
  set.boolVar(&o.debug, "debug", "debug");
  set.boolVar(&o.trace, "trace", "trace");
  set.durationVar(&o.watch, "watch", "watch frequency - watch for file changes this often");
  set.durationVar(&o.tick, "tick", "tick frequency - always lint at least this often");
  set.stringVar(&o.path, "path", "path to watch for changes");
  set.boolVar(&o.once, "once", "lint the path folder one time and exit: status 0 when nothing was found, 1 otherwise");
  set.choiceVar(&o.format, "format", "report format: text, json, sarif or github", {"text", "json", "sarif", "github"});
  set.boolVar(&o.lsp, "lsp", "serve the language server protocol on standard input and output");
  set.boolVar(&o.version, "version", "print the program's name and version and exit");
  return set;
}
}  // namespace

Parsed parseLinterOptions(const std::vector<std::string>& args, std::ostream& err) {
  LinterOptions o;
  const std::string program = args.empty() ? std::string() : args[0];
  FlagSet set = linterFlags(program, o);
  std::vector<std::string> words;
  if (!args.empty()) words.assign(args.begin() + 1, args.end());
  if (auto status = set.parse(words, err)) return Parsed{std::nullopt, *status};
  // A run that ends with a status or writes a report must not pass over a
  // word the user meant (a folder given without -path): only the plain
  // watch mode keeps ignoring what follows the options.
  if ((o.once || o.format != "text") && !set.rest().empty()) {
    err << "not an option: " << base::quote(set.rest().front()) << '\n' << set.usage();
    err.flush();
    return Parsed{std::nullopt, 2};
  }
  return Parsed{o, 0};
}

std::string linterUsage(const std::string& program) {
  LinterOptions o;
  return linterFlags(program, o).usage();
}

}  // namespace flags
