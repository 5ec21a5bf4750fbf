#pragma once

// Describing a struct for the binding: which member holds which attribute,
// block type or label. A description is a Fields<T> written for the struct, whose
// `list` is made by fields():
//
//   struct Listen { std::string address = "0.0.0.0"; uint16_t port = 0; };
//   template <> struct hcl::bind::Fields<Listen> {
//     static constexpr auto list =
//         fields(field("address", &Listen::address).optional(), field("port", &Listen::port));
//   };
//
// What a member may hold is checked when the program is compiled: a member
// type without a conversion (char, const char*, long double, a struct that
// has no description) does not compile.

#include <concepts>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "hcl/decode.h"
#include "hcl/eval/value.h"
#include "hcl/functions/make_function.h"

namespace hcl::bind {

// Written for each struct to bind (template <> struct Fields<S>), with `static constexpr auto list =
// fields(...)`, before the struct is named in another description or decoded.
template <typename T>
struct Fields;

namespace detail {

template <typename T>
struct Shape {
  static constexpr bool optional = false, vector = false, map = false;
  using Inner = T;
};
template <typename T>
struct Shape<std::optional<T>> {
  static constexpr bool optional = true, vector = false, map = false;
  using Inner = T;
};
template <typename T>
struct Shape<std::vector<T>> {
  static constexpr bool optional = false, vector = true, map = false;
  using Inner = T;
};
template <typename T>
struct Shape<std::map<std::string, T>> {
  static constexpr bool optional = false, vector = false, map = true;
  using Inner = T;
};

template <typename T>
struct IsFieldList : std::false_type {};

}  // namespace detail

// A value an attribute converts to on its own: bool, any integer type
// (range-checked), float, double, std::string, or hcl::Value as it is.
template <typename T>
concept Scalar = std::same_as<T, bool> || make_function_detail::Integer<T> || std::same_as<T, float> ||
    std::same_as<T, double> || std::same_as<T, std::string> || std::same_as<T, Value>;

namespace detail {
template <typename T>
constexpr bool attributeValue() {
  using S = Shape<T>;
  if constexpr (Scalar<T>)
    return true;
  else if constexpr (S::vector || S::map)
    return !Shape<typename S::Inner>::optional && attributeValue<typename S::Inner>();
  else
    return false;
}
}  // namespace detail

// What an attribute's member may be: a Scalar, a std::vector of them (a
// list) or a std::map<std::string, ...> of them (an object), nested as
// deep as needed; or a std::optional of any of those (absent or null: empty).
template <typename T>
concept AttributeValue = detail::attributeValue<T>();
template <typename T>
concept AttributeMember = AttributeValue<T> ||
    (detail::Shape<T>::optional&& AttributeValue<typename detail::Shape<T>::Inner>);

// A struct with a description.
template <typename T>
concept Described = std::is_class_v<T> && std::default_initializable<T> && requires {
  {Fields<T>::list};
} && detail::IsFieldList<std::remove_cvref_t<decltype(Fields<T>::list)>>::value;

// What a block's member may be: a described struct (exactly one block), a
// std::optional of one (at most one), a std::vector (any number, limits
// by min() and max()) or a std::map<std::string, ...> (blocks told apart by
// a first label that is the key; any number).
template <typename T>
concept BlockMember = Described<typename detail::Shape<T>::Inner>;

template <typename S, typename M>
struct AttributeField {
  using Member = M;
  std::string_view name;
  M S::*member;
  bool required;

  // Absent (or null) leaves the member as it was made.
  constexpr AttributeField optional() const { return AttributeField{name, member, false}; }
};

template <typename S, typename M>
struct BlockField {
  using Member = M;
  std::string_view type;
  M S::*member;
  decode::Count count;
  std::string_view keyLabel;  // the name of the first label, the key, for maps

  constexpr BlockField min(size_t n) const requires(detail::Shape<M>::vector || detail::Shape<M>::map) {
    return BlockField{type, member, decode::Count::between(n, count.max()), keyLabel};
  }
  constexpr BlockField max(size_t n) const requires(detail::Shape<M>::vector || detail::Shape<M>::map) {
    return BlockField{type, member, decode::Count::between(count.min(), n), keyLabel};
  }
  // The name diagnostics give the key label ("name" unless said).
  constexpr BlockField key(std::string_view labelName) const requires(detail::Shape<M>::map) {
    return BlockField{type, member, count, labelName};
  }
};

template <typename S>
struct LabelField {
  std::string_view name;
  std::string S::*member;
};

// An attribute in a member: required unless the member is a std::optional
// or the field is made optional().
template <typename S, AttributeMember M>
constexpr AttributeField<S, M> field(std::string_view name, M S::*member) {
  return AttributeField<S, M>{name, member, !detail::Shape<M>::optional};
}

// Blocks of a type in a member; how many the member's type says.
template <typename S, BlockMember M>
constexpr BlockField<S, M> block(std::string_view type, M S::*member) {
  using Sh = detail::Shape<M>;
  constexpr decode::Count count = Sh::optional              ? decode::Count::atMostOne()
                                  : (Sh::vector || Sh::map) ? decode::Count::any()
                                                            : decode::Count::one();
  return BlockField<S, M>{type, member, count, "name"};
}

// A block's label in a member; labels are taken in the order of the list.
template <typename S>
constexpr LabelField<S> label(std::string_view name, std::string S::*member) {
  return LabelField<S>{name, member};
}

template <typename... F>
struct FieldList {
  std::tuple<F...> items;
};
template <typename... F>
FieldList(std::tuple<F...>) -> FieldList<F...>;

namespace detail {
template <typename... F>
struct IsFieldList<FieldList<F...>> : std::true_type {};

template <typename T>
struct IsField : std::false_type {};
template <typename S, typename M>
struct IsField<AttributeField<S, M>> : std::true_type {};
template <typename S, typename M>
struct IsField<BlockField<S, M>> : std::true_type {};
template <typename S>
struct IsField<LabelField<S>> : std::true_type {};
}  // namespace detail

namespace detail {

// The name an attribute or block type is found by, and that of a label;
// the two kinds are named apart.
template <typename S, typename M>
constexpr std::string_view nameOf(const AttributeField<S, M>& f) {
  return f.name;
}
template <typename S, typename M>
constexpr std::string_view nameOf(const BlockField<S, M>& f) {
  return f.type;
}
template <typename S>
constexpr std::string_view nameOf(const LabelField<S>& f) {
  return f.name;
}
template <typename F>
constexpr bool isLabel = false;
template <typename S>
constexpr bool isLabel<LabelField<S>> = true;

// The place of the first field that has the name of one before it (of its
// kind, attribute and block type or label), or the number of fields.
template <typename... F>
constexpr size_t firstRepeatedName(const FieldList<F...>& list) {
  constexpr size_t count = sizeof...(F);
  std::string_view names[count + 1] = {};
  bool labels[count + 1] = {};
  size_t at = 0;
  auto note = [&](const auto& f) {
    names[at] = nameOf(f);
    labels[at] = isLabel<std::remove_cvref_t<decltype(f)>>;
    ++at;
  };
  std::apply([&](const auto&... f) { (note(f), ...); }, list.items);
  for (size_t i = 0; i < count; ++i)
    for (size_t j = 0; j < i; ++j)
      if (names[i] == names[j] && labels[i] == labels[j]) return i;
  return count;
}

inline void twoFieldsHaveOneName() {}  // not constexpr: calling it stops the compile

}  // namespace detail

// The fields of one struct, in the order they are written back. Made when
// the program is compiled: two attributes or block types of one name, or two
// labels of one name, do not compile.
template <typename... F>
requires(detail::IsField<F>::value&&...) consteval FieldList<F...> fields(F... f) {
  FieldList<F...> list{std::tuple<F...>(f...)};
  if (detail::firstRepeatedName(list) != sizeof...(F)) detail::twoFieldsHaveOneName();
  return list;
}

}  // namespace hcl::bind
