// linter: checks the server configuration files beside the executable, then
// keeps watching and checks again on every change and on a timer.
#include <iostream>
#include <string>
#include <vector>

#include "lint/run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return lint::run(args, platform::colourStdout(), std::cerr);
}
