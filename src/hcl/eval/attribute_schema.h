#pragma once

#include <string>

namespace hcl {

// An attribute a body accepts, and whether it must be there.
struct AttributeSchema {
  std::string name;
  bool required = false;
};

}  // namespace hcl
