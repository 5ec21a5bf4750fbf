/*
 * Joins the five function groups into one set and looks single functions up in it by name.
 */
#include "hcl/functions/library.h"
#include "hcl/functions/support.h"

namespace hcl::functions {

Set standard() {
  Set all = strings();
  all.merge(collections());
  all.merge(numbers());
  all.merge(conversions());
  all.merge(encodings());
  return all;
}

std::optional<Function> named(std::string_view name) {
  Set all = standard();
  auto it = all.find(std::string(name));
  if (it == all.end()) return std::nullopt;
  // Returned as a copy, since the set it is found in is a local built anew on each call.
  return it->second;
}

namespace detail {

hcl::Result<int64_t> wholeNumber(const Value& v, std::string_view what) {
  std::optional<int64_t> n = v.asNumber().toInt64();
  if (!n) return fail(std::string(what) + " must be a whole number");
  return *n;
}

}  // namespace detail

}  // namespace hcl::functions
