/*
 * Converts values between the language's types, finds a type that two types share, and unwraps
 * values into C++ strings, bools and numbers. convert() does the work and recurses through
 * sequences, objects and maps; the unwrapping functions add the refusal of nulls and unknowns,
 * which convert() can let through. Failures come back as an error whose text is a clause without a
 * full stop, for the caller to put into a diagnostic.
 */
#include "hcl/eval/convert.h"

#include "base/quote.h"
#include "base/unicode.h"
#include "hcl/diagnostic.h"
#include "hcl/eval/unify.h"

namespace hcl {
namespace {

constexpr const char* kNullNotAllowed = "null value is not allowed";
constexpr const char* kMustBeKnown = "value must be known";

std::string required(const Type& t) {
  switch (t.kind()) {
    case Type::Kind::Tuple: return "tuple required";
    case Type::Kind::Object: return "object required";
    default: return t.friendlyName() + " required";
  }
}

// Whether values of type `from` may convert to `to` (some may still fail,
// such as text that is not a number).
bool convertible(const Type& from, const Type& to) {
  using K = Type::Kind;
  // Dynamic on either side can't be ruled out yet, so the answer is yes; an untyped unknown
  // therefore converts to any type.
  if (to.kind() == K::Dynamic || from.kind() == K::Dynamic || from == to) return true;
  switch (to.kind()) {
    case K::String: return from.kind() == K::Number || from.kind() == K::Bool;
    case K::Number:
    case K::Bool: return from.kind() == K::String;
    case K::List:
      // An empty tuple passes, having no element that could fail.
      if (from.kind() != K::Tuple && from.kind() != K::List) return false;
      for (const auto& e : from.elements())
        if (!convertible(e, to.elements().front())) return false;
      return true;
    case K::Tuple:
      if (from.kind() != K::Tuple || from.elements().size() != to.elements().size()) return false;
      for (size_t i = 0; i < to.elements().size(); ++i)
        if (!convertible(from.elements()[i], to.elements()[i])) return false;
      return true;
    case K::Object:
      if (from.kind() != K::Object) return false;
      // An attribute the target lacks rules the conversion out, whereas one missing from the
      // source is accepted, as convert() fills it with null.
      for (const auto& [name, t] : from.attributes()) {
        auto it = to.attributes().find(name);
        if (it == to.attributes().end() || !convertible(t, it->second)) return false;
      }
      return true;
    case K::Map:
      if (from.kind() == K::Map) return convertible(from.elements().front(), to.elements().front());
      if (from.kind() != K::Object) return false;
      for (const auto& [name, t] : from.attributes())
        if (!convertible(t, to.elements().front())) return false;
      return true;
    case K::Dynamic: return true;
  }
  return false;
}

hcl::Fail refused(std::string reason) { return hcl::Fail(hcl::Error(std::move(reason))); }

// Four exact texts are accepted. Lower-casing serves the hint alone, so "True" is still refused
// but told to use "true", and "yes" gets no hint. The number 1 is refused, unlike the text "1".
hcl::Result<Value> toBoolValue(const Value& v) {
  if (v.kind() == Value::Kind::Bool) return v;
  if (v.kind() != Value::Kind::String) return refused("bool required");
  const std::string& s = v.asString();
  if (s == "true" || s == "1") return Value::boolean(true);
  if (s == "false" || s == "0") return Value::boolean(false);
  std::string lower = base::toLower(s);
  std::string reason = "a bool is required";
  if (lower == "true" || lower == "false") reason += "; to convert from string, use lowercase \"" + lower + "\"";
  return refused(std::move(reason));
}

// A single target type is applied to every element, as a list has one; otherwise `to` must be as
// long as `from`, which the tuple case checks before calling. The first failure ends the work and
// its index prefixes the reason, so nested failures read from the outside in.
hcl::Result<Value> convertElements(const std::vector<Value>& from, const std::vector<Type>& to) {
  std::vector<Value> out;
  out.reserve(from.size());
  for (size_t i = 0; i < from.size(); ++i) {
    auto e = convert(from[i], to.size() == 1 ? to[0] : to[i]);
    if (!e) return refused("element " + std::to_string(i) + ": " + e.error().message());
    out.push_back(std::move(*e));
  }
  return Value::tuple(std::move(out));
}

}  // namespace

hcl::Result<Value> convert(const Value& v, const Type& type) {
  using K = Type::Kind;
  // Null fits any type here and comes back as it is, so a caller that can't use one must check for
  // it.
  if (type.kind() == K::Dynamic || v.isNull()) return v;
  if (!v.isKnown()) {
    // Types alone decide for an unknown: an unknown number becomes an unknown string, and an
    // unknown tuple is refused as a string.
    if (convertible(v.type(), type)) return Value::unknown(type);
    return refused(required(type));
  }
  switch (type.kind()) {
    case K::String:
      if (v.kind() == Value::Kind::String) return v;
      if (v.kind() == Value::Kind::Number) return Value::string(v.asNumber().text());
      if (v.kind() == Value::Kind::Bool) return Value::string(v.asBool() ? "true" : "false");
      break;
    case K::Number:
      if (v.kind() == Value::Kind::Number) return v;
      if (v.kind() == Value::Kind::String) {
        if (auto n = Number::parse(v.asString())) return Value::number(*n);
        return refused("a number is required");
      }
      break;
    case K::Bool: return toBoolValue(v);
    case K::List:
      // The result is a tuple value, so a converted list is read through asTuple.
      if (v.kind() == Value::Kind::Tuple) return convertElements(v.asTuple(), type.elements());
      break;
    case K::Tuple:
      if (v.kind() == Value::Kind::Tuple && v.asTuple().size() == type.elements().size())
        return convertElements(v.asTuple(), type.elements());
      break;
    case K::Object:
      if (v.kind() == Value::Kind::Object) {
        const auto& from = v.asObject();
        Value::Attributes out;
        // Missing attributes become null, and those the type doesn't name are refused afterwards.
        // For a type with a and b, {a = 1} gives b = null, and {a = 1, b = 2, c = 3} is refused
        // over c.
        for (const auto& [name, t] : type.attributes()) {
          auto it = from.find(name);
          if (it == from.end()) {
            out.emplace(name, Value::null());
            continue;
          }
          auto a = convert(it->second, t);
          if (!a) return refused("attribute " + base::quote(name, base::Escape::Nothing) + ": " + a.error().message());
          out.emplace(name, std::move(*a));
        }
        for (const auto& [name, a] : from) {
          if (!type.attributes().count(name))
            return refused("unexpected attribute " + base::quote(name, base::Escape::Nothing));
        }
        return Value::object(std::move(out));
      }
      break;
    case K::Map:
      if (v.kind() == Value::Kind::Object) {
        Value::Attributes out;
        for (const auto& [name, a] : v.asObject()) {
          auto e = convert(a, type.elements().front());
          if (!e) return refused("element " + base::quote(name, base::Escape::Nothing) + ": " + e.error().message());
          out.emplace(name, std::move(*e));
        }
        return Value::object(std::move(out));
      }
      break;
    case K::Dynamic: return v;
  }
  return refused(required(type));
}

// Returns a common type for both sides, or nothing. Dynamic yields to the other side, which makes
// it the neutral start for merging a series.
std::optional<Type> unify(const Type& a, const Type& b) {
  using K = Type::Kind;
  if (a.kind() == K::Dynamic) return b;
  if (b.kind() == K::Dynamic || a == b) return a;
  auto primitive = [](K k) { return k == K::String || k == K::Number || k == K::Bool; };
  if (primitive(a.kind()) && primitive(b.kind())) {
    if (a.kind() == K::String || b.kind() == K::String) return Type::string();
    return std::nullopt;  // number and bool have no common type
  }
  auto sequence = [](K k) { return k == K::Tuple || k == K::List; };
  if (sequence(a.kind()) && sequence(b.kind())) {
    // Tuples of equal length keep their positions: [number, bool] and [string, bool] give [string,
    // bool].
    if (a.kind() == K::Tuple && b.kind() == K::Tuple && a.elements().size() == b.elements().size()) {
      std::vector<Type> out;
      for (size_t i = 0; i < a.elements().size(); ++i) {
        auto t = unify(a.elements()[i], b.elements()[i]);
        if (!t) return std::nullopt;
        out.push_back(*t);
      }
      return Type::tuple(std::move(out));
    }
    // Different lengths: every element must share one type, as in a list.
    Type element;
    // Lists take this path too. The merge runs over both sides in turn: for [] and [string,
    // number] it reaches string and stays there, giving a list of string.
    for (const Type* side : {&a, &b}) {
      for (const auto& e : side->elements()) {
        auto t = unify(element, e);
        if (!t) return std::nullopt;
        element = *t;
      }
    }
    return Type::list(element);
  }
  if (a.kind() == K::Object && b.kind() == K::Object) {
    // The result has the attributes of both sides, and shared ones are unified: {a = number} and
    // {b = string} give an object with a and b. A value lacking one gets it as null when
    // converted.
    std::map<std::string, Type> out = a.attributes();
    for (const auto& [name, t] : b.attributes()) {
      auto it = out.find(name);
      if (it == out.end()) {
        out.emplace(name, t);
        continue;
      }
      auto u = unify(it->second, t);
      if (!u) return std::nullopt;
      it->second = *u;
    }
    return Type::object(std::move(out));
  }
  return std::nullopt;
}

// Null is tested before converting because convert() would pass it on. Unknown is tested after, so
// that an unknown of a wrong type, such as a tuple, is refused for its type instead.
hcl::Result<std::string> toText(const Value& v) {
  if (v.isNull()) return refused(kNullNotAllowed);
  auto s = convert(v, Type::string());
  if (!s) return hcl::Fail(std::move(s).error());
  if (!s->isKnown()) return refused(kMustBeKnown);
  return s->asString();
}

hcl::Result<bool> toBool(const Value& v) {
  if (v.isNull()) return refused(kNullNotAllowed);
  auto b = convert(v, Type::boolean());
  if (!b) return hcl::Fail(std::move(b).error());
  if (!b->isKnown()) return refused(kMustBeKnown);
  return b->asBool();
}

// Follows the order of toText: null, type, unknown. After these asNumber has a number to read.
hcl::Result<Number> toNumber(const Value& v) {
  if (v.isNull()) return refused(kNullNotAllowed);
  auto n = convert(v, Type::number());
  if (!n) return hcl::Fail(std::move(n).error());
  if (!n->isKnown()) return refused(kMustBeKnown);
  return n->asNumber();
}

hcl::Result<std::vector<std::string>> toTexts(const Value& v) {
  if (v.isNull()) return refused(kNullNotAllowed);
  // Type mismatches come first, wherever they are; then nulls and unknowns.
  auto converted = convert(v, Type::list(Type::string()));
  if (!converted) return hcl::Fail(std::move(converted).error());
  // This is the collection being unknown as a whole. Single elements are tested in the loop, where
  // conversion has left nulls as they were and unknowns as unknown strings.
  if (!converted->isKnown()) return refused(kMustBeKnown);
  std::vector<std::string> out;
  for (const auto& e : converted->asTuple()) {
    if (e.isNull() || !e.isKnown()) return refused(e.isNull() ? kNullNotAllowed : kMustBeKnown);
    out.push_back(e.asString());
  }
  return out;
}

}  // namespace hcl
