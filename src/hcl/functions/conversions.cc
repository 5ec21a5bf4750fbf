/*
 * Provides the explicit type conversions tostring, tonumber, tobool, tolist and tomap. The first
 * three share one builder that hands the argument to convert. The two for collections first find a
 * type common to all the elements, then convert each element to it, and pass a null argument
 * through unchanged.
 */
#include <string>
#include <vector>

#include "hcl/eval/convert.h"
#include "hcl/eval/unify.h"
#include "hcl/functions/library.h"
#include "hcl/functions/support.h"

namespace hcl::functions {

using detail::fail;

namespace {

using Args = const std::vector<Value>&;

// A function converting its one argument (null passes as null) to `type`.
Function to(Type type) {
  // The lambda captures the type by value because it outlives this call, stored in the returned
  // Function.
  return Function(
      {detail::nullable(Param("v"))}, {},
      [type](Args a) -> hcl::Result<Value> {
        auto v = convert(a[0], type);
        if (!v)
          return fail("cannot convert " + a[0].type().friendlyName() + " to " + type.friendlyName() + ": " +
                      v.error().message());
        return v;
      },
      type);
}

// The one type all of `items` convert to, and each converted to it.
hcl::Result<std::vector<Value>> unified(const std::vector<Value>& items, const char* what) {
  // Two passes are needed: the common type is settled only once the last element has been seen, so
  // no element can be converted earlier. An empty input skips both loops and gives an empty
  // result.
  Type common;
  for (const Value& e : items) {
    auto u = unify(common, e.type());
    if (!u) return fail(std::string("all ") + what + " must have the same type");
    common = *u;
  }
  std::vector<Value> out;
  for (const Value& e : items) {
    auto c = convert(e, common);
    if (!c) return fail(std::string("all ") + what + " must have the same type");
    out.push_back(std::move(*c));
  }
  return out;
}

// Returns a tuple value, since lists have no kind of their own; what changes is that its elements
// now share one type.
hcl::Result<Value> tolist(Args a) {
  if (a[0].isNull()) return a[0];
  if (a[0].kind() != Value::Kind::Tuple) return fail("cannot convert " + a[0].type().friendlyName() + " to list");
  auto items = unified(a[0].asTuple(), "list elements");
  if (!items) return hcl::Fail(items.error());
  return Value::tuple(std::move(*items));
}

// Null is returned before the kind check, which would otherwise refuse it.
hcl::Result<Value> tomap(Args a) {
  if (a[0].isNull()) return a[0];
  if (a[0].kind() != Value::Kind::Object) return fail("cannot convert " + a[0].type().friendlyName() + " to map");
  std::vector<Value> items;
  for (const auto& [k, v] : a[0].asObject()) items.push_back(v);
  auto converted = unified(items, "map elements");
  if (!converted) return hcl::Fail(converted.error());
  Value::Attributes out;
  size_t i = 0;
  // Pairs keys with converted values by position. This holds because both loops walk the same
  // unmodified object and unified keeps the order and number of its items.
  for (const auto& [k, v] : a[0].asObject()) out.emplace(k, (*converted)[i++]);
  return Value::object(std::move(out));
}

}  // namespace

// The parameters of tolist and tomap have to be nullable for their null branches to be reached.
Set conversions() {
  Set s;
  s["tostring"] = to(Type::string());
  s["tonumber"] = to(Type::number());
  s["tobool"] = to(Type::boolean());
  s["tolist"] = Function({detail::nullable(Param("v"))}, {}, tolist);
  s["tomap"] = Function({detail::nullable(Param("v"))}, {}, tomap);
  return s;
}

}  // namespace hcl::functions
