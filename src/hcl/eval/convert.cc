#include "hcl/eval/convert.h"

#include "base/quote.h"
#include "base/unicode.h"
#include "hcl/diagnostic.h"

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
  if (to.kind() == K::Dynamic || from.kind() == K::Dynamic || from == to) return true;
  switch (to.kind()) {
    case K::String: return from.kind() == K::Number || from.kind() == K::Bool;
    case K::Number:
    case K::Bool: return from.kind() == K::String;
    case K::List:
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

std::optional<Value> toBoolValue(const Value& v, std::string& reason) {
  if (v.kind() == Value::Kind::Bool) return v;
  if (v.kind() != Value::Kind::String) {
    reason = "bool required";
    return std::nullopt;
  }
  const std::string& s = v.asString();
  if (s == "true" || s == "1") return Value::boolean(true);
  if (s == "false" || s == "0") return Value::boolean(false);
  std::string lower = base::toLower(s);
  reason = "a bool is required";
  if (lower == "true" || lower == "false") reason += "; to convert from string, use lowercase \"" + lower + "\"";
  return std::nullopt;
}

std::optional<Value> convertElements(const std::vector<Value>& from, const std::vector<Type>& to,
                                     std::string& reason) {
  std::vector<Value> out;
  out.reserve(from.size());
  for (size_t i = 0; i < from.size(); ++i) {
    std::string why;
    auto e = convert(from[i], to.size() == 1 ? to[0] : to[i], why);
    if (!e) {
      reason = "element " + std::to_string(i) + ": " + why;
      return std::nullopt;
    }
    out.push_back(std::move(*e));
  }
  return Value::tuple(std::move(out));
}

}  // namespace

std::optional<Value> convert(const Value& v, const Type& type, std::string& reason) {
  using K = Type::Kind;
  if (type.kind() == K::Dynamic || v.isNull()) return v;
  if (!v.isKnown()) {
    if (convertible(v.type(), type)) return Value::unknown(type);
    reason = required(type);
    return std::nullopt;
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
        reason = "a number is required";
        return std::nullopt;
      }
      break;
    case K::Bool: return toBoolValue(v, reason);
    case K::List:
      if (v.kind() == Value::Kind::Tuple) return convertElements(v.asTuple(), type.elements(), reason);
      break;
    case K::Tuple:
      if (v.kind() == Value::Kind::Tuple && v.asTuple().size() == type.elements().size())
        return convertElements(v.asTuple(), type.elements(), reason);
      break;
    case K::Object:
      if (v.kind() == Value::Kind::Object) {
        const auto& from = v.asObject();
        Value::Attributes out;
        for (const auto& [name, t] : type.attributes()) {
          auto it = from.find(name);
          if (it == from.end()) {
            out.emplace(name, Value::null());
            continue;
          }
          std::string why;
          auto a = convert(it->second, t, why);
          if (!a) {
            reason = "attribute " + base::quote(name, base::Escape::Nothing) + ": " + why;
            return std::nullopt;
          }
          out.emplace(name, std::move(*a));
        }
        for (const auto& [name, a] : from) {
          if (!type.attributes().count(name)) {
            reason = "unexpected attribute " + base::quote(name, base::Escape::Nothing);
            return std::nullopt;
          }
        }
        return Value::object(std::move(out));
      }
      break;
    case K::Map:
      if (v.kind() == Value::Kind::Object) {
        Value::Attributes out;
        for (const auto& [name, a] : v.asObject()) {
          std::string why;
          auto e = convert(a, type.elements().front(), why);
          if (!e) {
            reason = "element " + base::quote(name, base::Escape::Nothing) + ": " + why;
            return std::nullopt;
          }
          out.emplace(name, std::move(*e));
        }
        return Value::object(std::move(out));
      }
      break;
    case K::Dynamic: return v;
  }
  reason = required(type);
  return std::nullopt;
}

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

std::optional<std::string> toText(const Value& v, std::string& reason) {
  if (v.isNull()) {
    reason = kNullNotAllowed;
    return std::nullopt;
  }
  auto s = convert(v, Type::string(), reason);
  if (!s) return std::nullopt;
  if (!s->isKnown()) {
    reason = kMustBeKnown;
    return std::nullopt;
  }
  return s->asString();
}

std::optional<bool> toBool(const Value& v, std::string& reason) {
  if (v.isNull()) {
    reason = kNullNotAllowed;
    return std::nullopt;
  }
  auto b = convert(v, Type::boolean(), reason);
  if (!b) return std::nullopt;
  if (!b->isKnown()) {
    reason = kMustBeKnown;
    return std::nullopt;
  }
  return b->asBool();
}

std::optional<std::vector<std::string>> toTextList(const Value& v, std::string& reason) {
  if (v.isNull()) {
    reason = kNullNotAllowed;
    return std::nullopt;
  }
  // Type mismatches come first, wherever they are; then nulls and unknowns.
  auto converted = convert(v, Type::list(Type::string()), reason);
  if (!converted) return std::nullopt;
  if (!converted->isKnown()) {
    reason = kMustBeKnown;
    return std::nullopt;
  }
  std::vector<std::string> out;
  for (const auto& e : converted->asTuple()) {
    if (e.isNull() || !e.isKnown()) {
      reason = e.isNull() ? kNullNotAllowed : kMustBeKnown;
      return std::nullopt;
    }
    out.push_back(e.asString());
  }
  return out;
}

}  // namespace hcl
