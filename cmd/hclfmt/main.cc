// hclfmt: writes HCL files in the canonical layout; see fmt/run.h.
#include <iostream>
#include <string>
#include <vector>

#include "fmt/run.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/stdin.h"

int main(int argc, char** argv) {
  platform::alignHeapGrowth();  // while this is the only thread
  std::vector<std::string> args(argv, argv + argc);
  // Standard input is a file to format: its line endings stay as they are.
  platform::binaryStdin();
  return hclfmt::run(args, platform::osFileSystem(), std::cin, platform::colourStdout(), std::cerr,
                     [](size_t bytes) { platform::reserveHeap(bytes); });
}
