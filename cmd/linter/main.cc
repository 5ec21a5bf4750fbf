// linter: checks the server configuration files beside the executable, then
// keeps watching and checks again on every change and on a timer.
#include <iostream>
#include <string>
#include <vector>

#include "lint/run.h"
#include "platform/console.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // Readying the heap for a large load in one step costs far less than
  // mapping its pages one by one as the maps grow.
  return lint::run(args, platform::colourStdout(), std::cerr, [](size_t bytes) { platform::reserveHeap(bytes); });
}
