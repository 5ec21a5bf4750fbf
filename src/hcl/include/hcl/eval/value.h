#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hcl/eval/number.h"

namespace hcl {

// The type of a value. Known values carry their type in their shape; the
// type matters on its own for unknown values and for finding the common type
// of a conditional's two results, and for a function's parameters. A list
// type arises from unifying tuples of different lengths, or is given as a
// parameter's type; its values are still tuples. Likewise the values of a map
// type (any attribute names, one element type) are objects.
class Type {
 public:
  enum class Kind { Dynamic, String, Number, Bool, Tuple, List, Object, Map };

  Type() = default;  // the dynamic type: not yet known
  static Type dynamic() { return Type(); }
  static Type string() { return Type(Kind::String); }
  static Type number() { return Type(Kind::Number); }
  static Type boolean() { return Type(Kind::Bool); }
  static Type tuple(std::vector<Type> elements);
  static Type list(Type element);
  static Type object(std::map<std::string, Type> attributes);
  static Type map(Type element);

  Kind kind() const { return kind_; }
  // Tuple: the element types; list and map: one, the element type.
  const std::vector<Type>& elements() const;
  const std::map<std::string, Type>& attributes() const;

  // "string", "number", "bool", "tuple", "object", "list of string",
  // "map of number", "dynamic".
  std::string friendlyName() const;
  bool operator==(const Type& other) const;

 private:
  explicit Type(Kind k) : kind_(k) {}
  Kind kind_ = Kind::Dynamic;
  std::shared_ptr<const std::vector<Type>> elements_;
  std::shared_ptr<const std::map<std::string, Type>> attributes_;
};

// A value of the expression language. Values are immutable and share their
// parts, so copying one is cheap.
class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Tuple, Object, Unknown };
  using Attributes = std::map<std::string, Value>;

  Value() = default;  // null
  static Value null() { return Value(); }
  static Value boolean(bool b);
  static Value number(Number n);
  // Any integer or floating-point number as it is (a double as its shortest
  // text that reads back the same); a NaN or an infinity, which no Number
  // holds, gives an unknown number.
  template <Arithmetic T>
  static Value number(T n) {
    if constexpr (std::floating_point<T>) {
      std::optional<Number> exact = Number::fromDouble(n);
      return exact ? number(*exact) : unknown(Type::number());
    } else if constexpr (std::signed_integral<T>) {
      return number(Number::fromInt(n));
    } else {
      return number(Number::fromUint(n));
    }
  }
  static Value string(std::string s);
  static Value tuple(std::vector<Value> elements);
  static Value object(Attributes attributes);
  // A placeholder for a value that cannot be known, of `type` when that is.
  static Value unknown(Type type = Type());

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isKnown() const { return kind() != Kind::Unknown; }
  // Known, and so is every element and attribute inside.
  bool isWhollyKnown() const;

  // Accessors; each requires the matching kind.
  bool asBool() const { return std::get<bool>(data_); }
  const Number& asNumber() const { return *std::get<2>(data_); }
  const std::string& asString() const { return *std::get<3>(data_); }
  const std::vector<Value>& asTuple() const { return *std::get<4>(data_); }
  const Attributes& asObject() const { return *std::get<5>(data_); }

  // The type of a known value from its shape; null has the dynamic type; an
  // unknown value has the type it was made with.
  Type type() const;

  // Equality of the language: same type and equal content, strings equal
  // after NFC. Nullopt when an unknown value takes part.
  std::optional<bool> equals(const Value& other) const;

  // The value written the way an expression would produce it: "a\"b",
  // 1.5, true, null, [1, "x"], {a = 1, "b c" = 2}; unknown values as
  // "(unknown)" or "(unknown number)".
  std::string describe() const;

 private:
  // The alternatives follow Kind's order.
  std::variant<std::monostate, bool, std::shared_ptr<const Number>, std::shared_ptr<const std::string>,
               std::shared_ptr<const std::vector<Value>>, std::shared_ptr<const Attributes>,
               std::shared_ptr<const Type>>
      data_;
};

}  // namespace hcl
