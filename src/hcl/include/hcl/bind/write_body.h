#pragma once

// Writing a described struct (see fields.h) into a document body, so that
// decoding the written text gives the struct back: attributes and blocks in
// the order of the description, an empty std::optional left out, a blank
// line before each block that follows something.

#include <string>
#include <vector>

#include "hcl/bind/decode_body.h"
#include "hcl/bind/fields.h"
#include "hcl/bind/member.h"
#include "hcl/result.h"
#include "hcl/write/document.h"

namespace hcl::bind {

template <Described T>
[[nodiscard]] hcl::Status write(const T& value, hcl::write::Body& body);

namespace detail {

template <Described T>
void appendLabels(const T& value, std::vector<std::string>& labels) {
  forEachField<T>([&](const auto& f) {
    if constexpr (KindOf<decltype(f)>::label) labels.push_back(value.*f.member);
  });
}

template <typename S, typename M>
hcl::Status writeAttribute(const AttributeField<S, M>& f, const S& value, hcl::write::Body& body) {
  if constexpr (Shape<M>::optional)
    if (!(value.*f.member)) return hcl::Status::Ok();
  hcl::Result<Value> v = Member<M>::to(value.*f.member);
  if (!v) return hcl::Fail(std::move(v).error().wrap(f.name));
  return body.setAttribute(f.name, *v);
}

template <Described T>
hcl::Status writeBlock(std::string_view type, const T& item, std::vector<std::string> labels, hcl::write::Body& body) {
  appendLabels(item, labels);
  if (!body.empty()) body.appendBlankLine();  // a block stands apart from what comes before it
  hcl::Result<hcl::write::Body*> inner = body.tryAppendBlock(type, std::move(labels));
  if (!inner) return hcl::Fail(std::move(inner).error());
  return write(item, **inner);
}

template <typename S, typename M>
hcl::Status writeBlocks(const BlockField<S, M>& f, const S& value, hcl::write::Body& body) {
  const M& m = value.*f.member;
  if constexpr (Shape<M>::vector) {
    for (const auto& item : m)
      if (hcl::Status s = writeBlock(f.type, item, {}, body); !s) return s;
  } else if constexpr (Shape<M>::map) {
    for (const auto& [key, item] : m)
      if (hcl::Status s = writeBlock(f.type, item, {key}, body); !s) return s;
  } else if constexpr (Shape<M>::optional) {
    if (m) return writeBlock(f.type, *m, {}, body);
  } else {
    return writeBlock(f.type, m, {}, body);
  }
  return hcl::Status::Ok();
}

}  // namespace detail

// Appends `value`'s attributes and blocks to `body`. Refused when a value
// cannot be written (a NaN, a name that is no identifier); what came before
// it stays in the body.
template <Described T>
hcl::Status write(const T& value, hcl::write::Body& body) {
  hcl::Status status = hcl::Status::Ok();
  detail::forEachField<T>([&](const auto& f) {
    if (!status) return;
    if constexpr (detail::KindOf<decltype(f)>::attribute)
      status = detail::writeAttribute(f, value, body);
    else if constexpr (detail::KindOf<decltype(f)>::block)
      status = detail::writeBlocks(f, value, body);
  });
  return status;
}

}  // namespace hcl::bind
