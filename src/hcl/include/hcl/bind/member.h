/*
 * Picks a converter by the member's C++ type at compile time; each offers from, to and typeName.
 * The optional, vector and map converters call the one for their element type, so nested types
 * such as a map of lists work by recursion down to a scalar. Failures travel back up as a Result,
 * and on the way in each list or map level puts its position or key in front of the message.
 */
#pragma once

// Conversions between values and the members a description names, both
// ways. The scalar conversions are those of makeFunction's parameters, so
// a port reads the same in an attribute and in a function's argument.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hcl/bind/fields.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/value.h"
#include "hcl/functions/make_function.h"
#include "hcl/result.h"

namespace hcl::bind::detail {

inline hcl::Fail refused(std::string why) { return hcl::Fail(hcl::Error(std::move(why))); }

// Null and unknown values fit no member but hcl::Value and std::optional.
inline hcl::Status present(const Value& v) {
  if (v.isNull()) return refused("null value is not allowed");
  // The check covers nested values too, so one unknown element refuses a whole list or map, even
  // where the element type is Value.
  if (!v.isWhollyKnown()) return refused("value must be known");
  return hcl::Status::Ok();
}

// A value converted to `type` by the language's rules, then known.
inline hcl::Result<Value> convertedTo(const Value& v, const Type& type) {
  // Must run before convert, so that a null or unknown value gets these messages whatever the
  // target type.
  if (hcl::Status s = present(v); !s) return hcl::Fail(std::move(s).error());
  return convert(v, type);
}

// Has no body here, so a member type that matches no specialization fails to compile.
template <typename M>
struct Member;

template <Scalar M>
struct Member<M> {
  using Arg = make_function_detail::Arg<M>;

  static hcl::Result<M> from(const Value& v) {
    if constexpr (std::same_as<M, Value>) {
      return v;
    } else {
      hcl::Result<Value> c = convertedTo(v, Arg::type());
      if (!c) return hcl::Fail(std::move(c).error());
      return Arg::from(*c);
    }
  }
  static hcl::Result<Value> to(const M& m) { return Arg::to(m); }
  static std::string typeName() { return std::same_as<M, Value> ? "any value" : Arg::type().friendlyName(); }
};

template <typename M>
struct Member<std::optional<M>> {
  static hcl::Result<std::optional<M>> from(const Value& v) {
    // Tested before the inner converter, which would refuse null for most types. An unknown value
    // still goes on to it.
    if (v.isNull()) return std::optional<M>();
    hcl::Result<M> m = Member<M>::from(v);
    if (!m) return hcl::Fail(std::move(m).error());
    return std::optional<M>(std::move(*m));
  }
  static hcl::Result<Value> to(const std::optional<M>& m) { return m ? Member<M>::to(*m) : Value::null(); }
  static std::string typeName() { return Member<M>::typeName(); }
};

template <typename M>
struct Member<std::vector<M>> {
  static hcl::Result<std::vector<M>> from(const Value& v) {
    if (hcl::Status s = present(v); !s) return hcl::Fail(std::move(s).error());
    // Lists are matched by kind, not converted; only their elements go through the language's
    // conversions.
    if (v.kind() != Value::Kind::Tuple) return refused(typeName() + " required");
    std::vector<M> out;
    for (const Value& e : v.asTuple()) {
      hcl::Result<M> m = Member<M>::from(e);
      // Each earlier element added one entry, so the size is the failing index. For lists of
      // numbers, [[1], [2, "x"]] gives "element 1: element 1: " and then the reason.
      if (!m) return refused("element " + std::to_string(out.size()) + ": " + m.error().message());
      out.push_back(std::move(*m));
    }
    return out;
  }
  static hcl::Result<Value> to(const std::vector<M>& list) {
    std::vector<Value> out;
    for (const M& m : list) {
      hcl::Result<Value> e = Member<M>::to(m);
      if (!e) return e;
      out.push_back(std::move(*e));
    }
    return Value::tuple(std::move(out));
  }
  static std::string typeName() { return "list of " + Member<M>::typeName(); }
};

template <typename M>
struct Member<std::map<std::string, M>> {
  static hcl::Result<std::map<std::string, M>> from(const Value& v) {
    if (hcl::Status s = present(v); !s) return hcl::Fail(std::move(s).error());
    if (v.kind() != Value::Kind::Object) return refused(typeName() + " required");
    std::map<std::string, M> out;
    for (const auto& [key, e] : v.asObject()) {
      hcl::Result<M> m = Member<M>::from(e);
      if (!m) return refused("element " + quotedName(key) + ": " + m.error().message());
      out.emplace(key, std::move(*m));
    }
    return out;
  }
  static hcl::Result<Value> to(const std::map<std::string, M>& map) {
    Value::Attributes out;
    for (const auto& [key, m] : map) {
      hcl::Result<Value> e = Member<M>::to(m);
      // The first failing element ends the conversion, and its error is passed on without the key.
      if (!e) return e;
      out.emplace(key, std::move(*e));
    }
    return Value::object(std::move(out));
  }
  static std::string typeName() { return "map of " + Member<M>::typeName(); }
};

}  // namespace hcl::bind::detail
