#pragma once

#include <string>

namespace hcl {

// Whether an attribute must be there. Made from a bool alone: a text or a
// number in its place ({"port", "number"}) does not compile.
class Required {
 public:
  constexpr Required(bool required = false) : required_(required) {}  // NOLINT: implicit, from a bool only
  template <typename T>
  Required(T) = delete;

  constexpr explicit operator bool() const { return required_; }

 private:
  bool required_;
};

// An attribute a body accepts, and whether it must be there.
struct AttributeSchema {
  std::string name;
  Required required = false;
};

}  // namespace hcl
