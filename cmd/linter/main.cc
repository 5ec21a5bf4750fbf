// linter: checks the server configuration files beside the executable, then
// keeps watching and checks again on every change and on a timer; with -lsp,
// a language server on standard input and output instead.
#include <iostream>
#include <string>
#include <vector>

#include "flags/linter_options.h"
#include "lint/run.h"
#include "lsp/server.h"
#include "platform/binary_stdio.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "version/version.h"

int main(int argc, char** argv) {
  platform::alignHeapGrowth();  // while this is the only thread
  std::vector<std::string> args(argv, argv + argc);
  flags::Parsed parsed = flags::parseLinterOptions(args, std::cerr);
  if (!parsed.options) return parsed.exitStatus;
  if (parsed.options->version) {
    platform::colourStdout() << version::line("linter") << std::flush;
    return 0;
  }
  if (parsed.options->lsp) {
    platform::binaryStdio();
    lsp::Options options;
    options.trace = parsed.options->trace;
    return lsp::serve(std::cin, std::cout, std::cerr, options);
  }
  // Readying the heap for a large load in one step costs far less than
  // mapping its pages one by one as the maps grow.
  return lint::run(args, platform::colourStdout(), std::cerr, [](size_t bytes) { platform::reserveHeap(bytes); });
}
