// hclexport: converts the older configuration in the `config` folder beside
// the executable into ag_names.hcl and servers.tarnwick.hcl in the `servers`
// folder beside it. It takes no options and ignores its arguments.
#include <iostream>

#include "export/run.h"

int main() { return hclexport::run(std::cerr); }
