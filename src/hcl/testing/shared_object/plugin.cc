#include <string>

#include "hcl/parse.h"

// How many diagnostics reading `text` gives, from inside a shared object.
__attribute__((visibility("default"))) int hclPluginDiagnostics(const char* text) {
  hcl::Parsed p = hcl::parseConfig(std::string(text), "plugin.hcl");
  return static_cast<int>(p.diags.size());
}
