// hclexport: converts the older configuration in the `config` folder beside
// the executable into ag_names.hcl and servers.tarnwick.hcl in the `servers`
// folder beside it. It takes no options and ignores its arguments.
#include <iostream>

#include "export/run.h"
#include "platform/memory.h"

int main() {
  platform::alignHeapGrowth();  // while this is the only thread
  // Readying the heap for what the export holds at once in one step costs
  // far less than mapping its pages one by one as they are first touched.
  return hclexport::run(std::cerr, [](uint64_t bytes) { platform::reserveHeap(static_cast<size_t>(bytes)); });
}
