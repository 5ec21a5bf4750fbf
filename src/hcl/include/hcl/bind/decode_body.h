#pragma once

// Decoding a body into a described struct (see fields.h): the body is
// checked against a schema made from the description, with the usual
// diagnostics (unknown and missing arguments, block types, labels, block
// counts), then each attribute's value is evaluated and converted to its
// member, and each block decoded into its own.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "hcl/bind/fields.h"
#include "hcl/bind/member.h"
#include "hcl/bind/reports.h"
#include "hcl/decode.h"
#include "hcl/diagnostic.h"
#include "hcl/eval/context.h"
#include "hcl/syntax/ast.h"

namespace hcl::bind {

namespace detail {

template <typename F>
struct Kind {
  static constexpr bool attribute = false, block = false, label = false;
};
template <typename S, typename M>
struct Kind<AttributeField<S, M>> {
  static constexpr bool attribute = true, block = false, label = false;
};
template <typename S, typename M>
struct Kind<BlockField<S, M>> {
  static constexpr bool attribute = false, block = true, label = false;
};
template <typename S>
struct Kind<LabelField<S>> {
  static constexpr bool attribute = false, block = false, label = true;
};

template <typename F>
using KindOf = Kind<std::remove_cvref_t<F>>;

// Calls `fn` with each field of T's description, in order.
template <Described T, typename Fn>
void forEachField(Fn&& fn) {
  std::apply([&](const auto&... f) { (fn(f), ...); }, Fields<T>::list.items);
}

template <Described T>
std::vector<std::string> labelNames() {
  std::vector<std::string> out;
  forEachField<T>([&](const auto& f) {
    if constexpr (KindOf<decltype(f)>::label) out.emplace_back(f.name);
  });
  return out;
}

// The schema of T's bodies, made once.
template <Described T>
const decode::Schema& schemaOf() {
  static const decode::Schema schema = [] {
    decode::Schema s;
    forEachField<T>([&](const auto& f) {
      using F = std::remove_cvref_t<decltype(f)>;
      if constexpr (KindOf<F>::attribute) {
        s.attributes.push_back(decode::AttributeSchema{std::string(f.name), f.required});
      } else if constexpr (KindOf<F>::block) {
        using M = typename F::Member;
        std::vector<std::string> labels;
        if constexpr (Shape<M>::map) labels.emplace_back(f.keyLabel);
        for (std::string& name : labelNames<typename Shape<M>::Inner>()) labels.push_back(std::move(name));
        s.blocks.push_back(decode::BlockSchema{std::string(f.type), std::move(labels), nullptr, f.count});
      }
    });
    return s;
  }();
  return schema;
}

// T's label members from the block's labels, starting at label `first`.
template <Described T>
void setLabels(const syntax::Block& b, size_t first, T& out) {
  size_t i = first;
  forEachField<T>([&](const auto& f) {
    if constexpr (KindOf<decltype(f)>::label) {
      if (i < b.labels.size()) out.*f.member = std::string(b.labels[i]);
      ++i;
    }
  });
}

template <Described T>
void decodeBody(const syntax::Body& body, const Source& src, const EvalContext* ctx, T& out, Diagnostics& diags);

template <typename S, typename M>
void decodeAttribute(const AttributeField<S, M>& f, const decode::Content& content, const Source& src,
                     const EvalContext* ctx, S& out, Diagnostics& diags) {
  const syntax::Attribute* a = content.attribute(f.name);
  if (a == nullptr) return;
  std::optional<Value> v = evaluated(*a, src, ctx, diags);
  if (!v) return;
  if (v->isNull() && !f.required && !Shape<M>::optional) return;  // as if absent: the member keeps its value
  hcl::Result<M> m = Member<M>::from(*v);
  if (!m) {
    inappropriate(*a, m.error().message(), src, diags);
    return;
  }
  out.*f.member = std::move(*m);
}

// The blocks of one type. The schema check has reported blocks too many or
// too few and left out those with the wrong labels; a single member takes
// the first block, a map the first of each key.
template <typename S, typename M>
void decodeBlocks(const BlockField<S, M>& f, const decode::Content& content, const Source& src, const EvalContext* ctx,
                  S& out, Diagnostics& diags) {
  using Sh = Shape<M>;
  using Inner = typename Sh::Inner;
  M found{};
  bool any = false;
  std::map<std::string_view, const syntax::Block*> keys;
  for (const decode::ContentBlock& cb : content.blocks) {
    const syntax::Block& b = *cb.block;
    if (b.type != f.type) continue;
    Inner item{};
    setLabels(b, Sh::map ? 1 : 0, item);
    decodeBody(b.body, src, ctx, item, diags);
    if constexpr (Sh::vector) {
      found.push_back(std::move(item));
    } else if constexpr (Sh::map) {
      auto [first, fresh] = keys.emplace(b.labels[0], &b);
      if (fresh)
        found.emplace(std::string(b.labels[0]), std::move(item));
      else
        duplicateKey(b, *first->second, f.keyLabel, src, diags);
    } else if (!any) {
      found = std::move(item);
    }
    any = true;
  }
  if (any) out.*f.member = std::move(found);
}

template <Described T>
void decodeBody(const syntax::Body& body, const Source& src, const EvalContext* ctx, T& out, Diagnostics& diags) {
  Diagnosed<decode::Content> content = decode::content(body, schemaOf<T>(), src);
  diags.append(content.diags);
  forEachField<T>([&](const auto& f) {
    if constexpr (KindOf<decltype(f)>::attribute)
      decodeAttribute(f, content.value, src, ctx, out, diags);
    else if constexpr (KindOf<decltype(f)>::block)
      decodeBlocks(f, content.value, src, ctx, out, diags);
  });
}

}  // namespace detail

// A T made as T{} and filled from `body`: every member whose attribute or
// blocks are there; the rest keep what T{} gave them. Labels are not read
// (a body has none): a T decoded from a block gets its labels from there.
// Expressions are evaluated with `ctx` (null: no names and no functions).
// The diagnostics say what did not fit; the members it concerns keep their
// values from T{}. A tree left partial by a parse decodes as far as it goes
// (an expression the parser could not read is null): report the parse's
// diagnostics first.
template <Described T>
[[nodiscard]] Diagnosed<T> decode(const syntax::Body& body, const Source& src, const EvalContext* ctx = nullptr) {
  Diagnosed<T> out{T{}, {}};
  detail::decodeBody(body, src, ctx, out.value, out.diags);
  return out;
}

// The same for a parsed file's body.
template <Described T>
[[nodiscard]] Diagnosed<T> decode(const syntax::File& file, const EvalContext* ctx = nullptr) {
  return decode<T>(file.body, *file.source, ctx);
}

}  // namespace hcl::bind
