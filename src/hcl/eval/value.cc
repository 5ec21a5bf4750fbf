/*
 * Builds and inspects the immutable types and values that expressions evaluate to. Composite types
 * and most payloads sit behind shared pointers to const data, set once by the static factory
 * functions. Questions about a tuple or object, such as its type, equality or printed form, are
 * answered by recursing into its elements. Unknown values carry only a type, and one of them
 * anywhere inside a composite leaves comparison without an answer.
 */
#include "hcl/eval/value.h"

#include <cctype>
#include <cstdio>

#include "base/unicode.h"

namespace hcl {

Type Type::tuple(std::vector<Type> elements) {
  Type t(Kind::Tuple);
  t.elements_ = std::make_shared<const std::vector<Type>>(std::move(elements));
  return t;
}

// A list keeps its element type as the only entry of elements_, as a map does; friendlyName relies
// on that entry being there when it calls front().
Type Type::list(Type element) {
  Type t(Kind::List);
  t.elements_ = std::make_shared<const std::vector<Type>>(std::vector<Type>{std::move(element)});
  return t;
}

Type Type::map(Type element) {
  Type t(Kind::Map);
  t.elements_ = std::make_shared<const std::vector<Type>>(std::vector<Type>{std::move(element)});
  return t;
}

Type Type::object(std::map<std::string, Type> attributes) {
  Type t(Kind::Object);
  t.attributes_ = std::make_shared<const std::map<std::string, Type>>(std::move(attributes));
  return t;
}

// Kinds without element types share one empty vector, which lets operator== compare any two types
// without looking at the kind first.
const std::vector<Type>& Type::elements() const {
  static const std::vector<Type> none;
  return elements_ ? *elements_ : none;
}

const std::map<std::string, Type>& Type::attributes() const {
  static const std::map<std::string, Type> none;
  return attributes_ ? *attributes_ : none;
}

std::string Type::friendlyName() const {
  switch (kind_) {
    case Kind::Dynamic: return "dynamic";
    case Kind::String: return "string";
    case Kind::Number: return "number";
    case Kind::Bool: return "bool";
    case Kind::Tuple: return "tuple";
    case Kind::List: return "list of " + elements().front().friendlyName();
    case Kind::Object: return "object";
    case Kind::Map: return "map of " + elements().front().friendlyName();
  }
  return "dynamic";
}

// Composite types compare by structure, not by pointer. The kind must match too: a list of number
// and a tuple of one number have equal elements but differ.
bool Type::operator==(const Type& other) const {
  return kind_ == other.kind_ && elements() == other.elements() && attributes() == other.attributes();
}

// This and the factories below pick the alternative of data_ by its index, so the numbers must
// follow the order in which the variant declares them; type() reads index 6 back for unknowns.
Value Value::boolean(bool b) {
  Value v;
  v.data_.emplace<1>(b);
  return v;
}

Value Value::number(Number n) {
  Value v;
  v.data_.emplace<2>(std::make_shared<const Number>(std::move(n)));
  return v;
}

Value Value::string(std::string s) {
  Value v;
  v.data_.emplace<3>(std::make_shared<const std::string>(std::move(s)));
  return v;
}

Value Value::tuple(std::vector<Value> elements) {
  Value v;
  v.data_.emplace<4>(std::make_shared<const std::vector<Value>>(std::move(elements)));
  return v;
}

Value Value::object(Attributes attributes) {
  Value v;
  v.data_.emplace<5>(std::make_shared<const Attributes>(std::move(attributes)));
  return v;
}

Value Value::unknown(Type type) {
  Value v;
  v.data_.emplace<6>(std::make_shared<const Type>(std::move(type)));
  return v;
}

// Null counts as known, and so do an empty tuple and an empty object; a single unknown at any
// depth makes the answer false.
bool Value::isWhollyKnown() const {
  switch (kind()) {
    case Kind::Unknown: return false;
    case Kind::Tuple:
      for (const auto& e : asTuple())
        if (!e.isWhollyKnown()) return false;
      return true;
    case Kind::Object:
      for (const auto& [name, e] : asObject())
        if (!e.isWhollyKnown()) return false;
      return true;
    default: return true;
  }
}

// The type of a composite is rebuilt from its elements on each call: a tuple of 1 and "a" gives a
// tuple type of number and string. Known values never report list or map, which can come only from
// the type stored in an unknown. Null has no type of its own and reports dynamic.
Type Value::type() const {
  switch (kind()) {
    case Kind::Null: return Type::dynamic();
    case Kind::Bool: return Type::boolean();
    case Kind::Number: return Type::number();
    case Kind::String: return Type::string();
    case Kind::Tuple: {
      std::vector<Type> types;
      types.reserve(asTuple().size());
      for (const auto& e : asTuple()) types.push_back(e.type());
      return Type::tuple(std::move(types));
    }
    case Kind::Object: {
      std::map<std::string, Type> types;
      for (const auto& [name, e] : asObject()) types.emplace(name, e.type());
      return Type::object(std::move(types));
    }
    case Kind::Unknown: return *std::get<6>(data_);
  }
  return Type::dynamic();
}

std::optional<bool> Value::equals(const Value& other) const {
  // This comes before the kind and size checks, so a comparison with an unknown inside has no
  // answer even where the kinds differ. It also means the nested calls below always return a
  // value, which is why their results are dereferenced unchecked.
  if (!isWhollyKnown() || !other.isWhollyKnown()) return std::nullopt;
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case Kind::Null: return true;
    case Kind::Bool: return asBool() == other.asBool();
    case Kind::Number: return asNumber() == other.asNumber();
    // Equal bytes settle it without normalizing. Otherwise the composed and decomposed spellings
    // of an accented letter compare equal, since NFC maps both to the same text.
    case Kind::String: return asString() == other.asString() || base::nfc(asString()) == base::nfc(other.asString());
    case Kind::Tuple: {
      const auto& a = asTuple();
      const auto& b = other.asTuple();
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!*a[i].equals(b[i])) return false;
      return true;
    }
    case Kind::Object: {
      const auto& a = asObject();
      const auto& b = other.asObject();
      if (a.size() != b.size()) return false;
      // Both maps are walked in step, so the same names must come in the same order. Names are
      // compared byte by byte, without the normalization used for string values.
      for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia->first != ib->first || !*ia->second.equals(ib->second)) return false;
      return true;
    }
    case Kind::Unknown: return std::nullopt;
  }
  return false;
}

namespace {

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A "$" or "%" is doubled only right before "{", so "$5" stays as it is.
    bool opensSequence = (c == '$' || c == '%') && i + 1 < s.size() && s[i + 1] == '{';
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
          if (opensSequence) out += c;  // "${" is written "$${"
        }
    }
  }
  return out + "\"";
}

// Decides whether an attribute name can be printed bare: "a-b" can, while "1a", "-a" and the empty
// name are quoted.
bool isIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

std::string Value::describe() const {
  switch (kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return asBool() ? "true" : "false";
    case Kind::Number: return asNumber().text();
    case Kind::String: return quoted(asString());
    case Kind::Tuple: {
      std::string out = "[";
      // A length above 1 means something already follows the opening bracket, so a comma is due.
      for (const auto& e : asTuple()) out += (out.size() > 1 ? ", " : "") + e.describe();
      return out + "]";
    }
    case Kind::Object: {
      std::string out = "{";
      for (const auto& [name, e] : asObject())
        out += (out.size() > 1 ? ", " : "") + (isIdentifier(name) ? name : quoted(name)) + " = " + e.describe();
      return out + "}";
    }
    case Kind::Unknown: {
      Type t = type();
      // An unknown number prints as "(unknown number)"; a dynamic type adds nothing and is left
      // out.
      return t.kind() == Type::Kind::Dynamic ? "(unknown)" : "(unknown " + t.friendlyName() + ")";
    }
  }
  return "null";
}

}  // namespace hcl
