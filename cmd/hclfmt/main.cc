// hclfmt: writes HCL files in the canonical layout; see fmt/run.h.
#include <iostream>
#include <string>
#include <vector>

#include "fmt/run.h"
#include "platform/console.h"
#include "platform/fs.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return hclfmt::run(args, platform::osFileSystem(), std::cin, platform::colourStdout(), std::cerr);
}
