#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace flags {

// The options of the linter, with their defaults.
struct LinterOptions {
  bool debug = false;
  bool trace = false;
  std::chrono::nanoseconds watch = std::chrono::seconds(1);  // polling period
  std::chrono::nanoseconds tick = std::chrono::minutes(1);   // unconditional lint period
  std::string path = "servers";                              // folder to watch
  bool once = false;                                         // lint `path` one time and exit
  std::string format = "text";                               // text, json, sarif or github
  bool lsp = false;                                          // serve the language server protocol
  bool version = false;                                      // print the name and version and exit
};

// Either the options to run with, or the exit status to end with at once.
struct Parsed {
  std::optional<LinterOptions> options;
  int exitStatus = 0;  // meaningful when `options` is empty
};

// Reads the linter's command line; `args` is the whole command line, the
// program's own first word included. Errors and the usage go to `err`.
Parsed parseLinterOptions(const std::vector<std::string>& args, std::ostream& err);

// The linter's usage text for the program word `program`.
std::string linterUsage(const std::string& program);

}  // namespace flags
