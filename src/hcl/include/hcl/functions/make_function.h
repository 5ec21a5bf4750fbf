#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "hcl/diagnostic.h"
#include "hcl/eval/context.h"
#include "hcl/result.h"

// A function from a C++ callable: its parameter types are derived from the
// callable's, its result is converted back, and a failure it returns as a
// hcl::Result is shown to the user.
//   ctx.functions["repeat"] = hcl::makeFunction(
//       [](std::string s, int times) { ... return out; }, {"text", "times"});
// Parameters may be std::string, bool, any integer type (range-checked),
// double, float, hcl::Value (any value, unconverted) or
// std::vector<std::string>; the result any of those or a hcl::Result of one.
namespace hcl {

namespace make_function_detail {

inline hcl::Fail failure(std::string message) { return hcl::Fail(hcl::Error(std::move(message))); }

template <typename T>
struct Arg;

template <>
struct Arg<Value> {
  static Type type() { return Type(); }
  static hcl::Result<Value> from(const Value& v) { return v; }
  static hcl::Result<Value> to(Value v) { return v; }
};

template <>
struct Arg<std::string> {
  static Type type() { return Type::string(); }
  static hcl::Result<std::string> from(const Value& v) { return v.asString(); }
  static hcl::Result<Value> to(std::string s) { return Value::string(std::move(s)); }
};

template <>
struct Arg<bool> {
  static Type type() { return Type::boolean(); }
  static hcl::Result<bool> from(const Value& v) { return v.asBool(); }
  static hcl::Result<Value> to(bool b) { return Value::boolean(b); }
};

// Integers, not characters: a character type taking a number would be a
// silent conversion (signed and unsigned char stay: they are int8_t and uint8_t).
template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
                  !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

template <Integer T>
struct Arg<T> {
  static Type type() { return Type::number(); }
  static hcl::Result<T> from(const Value& v) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    const Number& n = v.asNumber();
    if (n.isInteger()) {
      if constexpr (std::is_signed_v<T>) {
        std::optional<int64_t> i = n.toInt64();
        if (i && *i >= lo && *i <= hi) return static_cast<T>(*i);
      } else {
        uint64_t u = 0;
        std::string text = n.text();
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), u);
        if (ec == std::errc() && end == text.data() + text.size() && u <= hi) return static_cast<T>(u);
      }
    }
    return failure("a whole number between " + std::to_string(lo) + " and " + std::to_string(hi) + " is required");
  }
  static hcl::Result<Value> to(T v) {
    if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(int64_t))
      return Value::number(static_cast<int64_t>(v));
    else
      return Value::number(Number::fromUint(v));
  }
};

template <std::floating_point T>
struct Arg<T> {
  static Type type() { return Type::number(); }
  static hcl::Result<T> from(const Value& v) {
    double d = v.asNumber().toDouble();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
      return failure("a number that fits a floating-point value is required");
    return static_cast<T>(d);
  }
  static hcl::Result<Value> to(T v) {
    std::optional<Number> n = Number::fromDouble(static_cast<double>(v));
    if (!n) return failure("the result is not a finite number");
    return Value::number(*n);
  }
};

template <>
struct Arg<std::vector<std::string>> {
  static Type type() { return Type::list(Type::string()); }
  static hcl::Result<std::vector<std::string>> from(const Value& v) {
    std::vector<std::string> out;
    for (const Value& e : v.asTuple()) {
      if (e.isNull()) return failure("element " + std::to_string(out.size()) + " must not be null");
      out.push_back(e.asString());
    }
    return out;
  }
  static hcl::Result<Value> to(const std::vector<std::string>& list) {
    std::vector<Value> out;
    for (const std::string& s : list) out.push_back(Value::string(s));
    return Value::tuple(std::move(out));
  }
};

// Whether T may be a parameter or result type.
template <typename T>
concept Supported = requires(const Value& v) {
  { Arg<T>::type() } -> std::same_as<Type>;
  Arg<T>::from(v);
};

template <typename R>
struct Result {
  using Plain = R;
  static hcl::Result<Value> to(R r) { return Arg<R>::to(std::move(r)); }
};

template <typename R>
struct Result<hcl::Result<R>> {
  using Plain = R;
  static hcl::Result<Value> to(hcl::Result<R> r) {
    if (!r) return hcl::Fail(std::move(r).error());
    return Arg<R>::to(std::move(r).value());
  }
};

template <typename Sig>
struct Signature;

template <typename R, typename... A>
struct Signature<std::function<R(A...)>> {
  using Ret = R;
  using Args = std::tuple<std::remove_cvref_t<A>...>;
  static constexpr size_t kCount = sizeof...(A);
};

// Converts argument I and the ones after it, then calls `f`.
template <typename F, typename Args, size_t I = 0, typename... Done>
hcl::Result<Value> callWith(const F& f, const std::vector<Value>& values, const std::vector<std::string>& names,
                            Done&&... done) {
  if constexpr (I == std::tuple_size_v<Args>) {
    using R = std::invoke_result_t<const F&, Done...>;
    return Result<R>::to(f(std::forward<Done>(done)...));
  } else {
    using T = std::tuple_element_t<I, Args>;
    auto arg = Arg<T>::from(values[I]);
    if (!arg) return failure("invalid value for " + quotedName(names[I]) + " parameter: " + arg.error().message());
    return callWith<F, Args, I + 1>(f, values, names, std::forward<Done>(done)..., std::move(arg).value());
  }
}

}  // namespace make_function_detail

// A function calling `f`; `names` name its parameters in diagnostics (those
// not named are "arg1", "arg2", ...).
template <typename F>
Function makeFunction(F f, std::vector<std::string> names = {}) {
  namespace d = make_function_detail;
  using Sig = d::Signature<decltype(std::function{f})>;
  using Args = typename Sig::Args;
  static_assert(
      []<size_t... I>(std::index_sequence<I...>) {
        return (d::Supported<std::tuple_element_t<I, Args>> && ...);
      }(std::make_index_sequence<Sig::kCount>()),
      "makeFunction: a parameter type that has no conversion from a value");
  static_assert(d::Supported<typename d::Result<typename Sig::Ret>::Plain>,
                "makeFunction: a result type that has no conversion to a value");
  std::vector<Param> params;
  [&]<size_t... I>(std::index_sequence<I...>) {
    (params.push_back(Param(I < names.size() ? names[I] : "arg" + std::to_string(I + 1),
                            d::Arg<std::tuple_element_t<I, Args>>::type())),
     ...);
  }
  (std::make_index_sequence<Sig::kCount>());
  names.clear();
  for (const Param& p : params) names.push_back(p.name);
  using Plain = typename d::Result<typename Sig::Ret>::Plain;
  auto body = [f = std::move(f), names](const std::vector<Value>& values) -> hcl::Result<Value> {
    return d::callWith<F, Args>(f, values, names);
  };
  return Function(std::move(params), {}, std::move(body), d::Arg<Plain>::type());
}

}  // namespace hcl
