/*
 * Turns an attribute's expression into a C++ value of the wanted type, with its diagnostics beside
 * it. A plain literal can be read straight from the syntax tree; anything else is evaluated, then
 * passes one shared step that checks for null and unknown and converts. The functions in `route`
 * take the way to go as a parameter, and the outer functions of the same names fix it to the
 * shortcut. Views that come back point either into the tree or into the caller's Scratch, so both
 * must outlive them.
 */
#include <algorithm>
#include <utility>

#include "hcl/decode/plain.h"
#include "hcl/decode/route.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluator.h"
#include "hcl/syntax/parser.h"
#include "hcl/syntax/start_span.h"

namespace hcl::decode {

namespace {

constexpr const char* kNullNotAllowed = "null value is not allowed";
constexpr const char* kMustBeKnown = "value must be known";

}  // namespace

// Each text sits in its own heap string, so growing `texts_` moves only pointers, and views handed
// out earlier stay good even for short texts stored inside the string object. A slot past
// `textsUsed_` that already exists is filled again instead of allocated.
std::string_view Scratch::keep(std::string&& text) {
  if (textsUsed_ == texts_.size()) texts_.push_back(std::make_unique<std::string>());
  std::string& kept = *texts_[textsUsed_++];
  kept = std::move(text);
  return kept;
}

// Finds `count` adjacent slots in the current room, where room 0 is the inline array and room n is
// `rooms_[n - 1]`. Rooms are not resized, so spans given out before keep their place. A count of 0
// fits at once and gives an empty span.
std::span<std::string_view> Scratch::views(size_t count) {
  for (;;) {
    std::string_view* room = room_ == 0 ? inline_.data() : rooms_[room_ - 1].views.get();
    const size_t size = room_ == 0 ? kInlineViews : rooms_[room_ - 1].size;
    if (size - used_ >= count) {
      used_ += count;
      return {room + used_ - count, count};
    }
    // What is left of this room is skipped. The next one may exist already and still be too small,
    // hence the loop.
    ++room_;
    used_ = 0;
    if (room_ > rooms_.size()) {
      // Doubling keeps the number of rooms low, and `count` covers a single large request. With 6
      // of 8 slots used, a request for 5 does not fit in the 2 left, so the new room gets max(5,
      // 16) = 16 slots and the next pass succeeds.
      const size_t made = std::max(count, 2 * size);
      rooms_.push_back(Room{std::make_unique<std::string_view[]>(made), made});
    }
  }
}

namespace route {
namespace {

using syntax::Attribute;
using syntax::Expr;

void unsuitable(const Attribute& a, const Source& src, const std::string& reason, Diagnostics& diags) {
  diags.error(src.range(syntax::startSpan(*a.expr)), "Unsuitable value type", "Unsuitable value: " + reason);
}

// The common end of both routes: a value, whether written plainly or
// evaluated, becomes the field.
template <typename T>
void settle(const Attribute& a, const Source& src, const Value& v, Null null, hcl::Result<T> (*convertTo)(const Value&),
            Diagnosed<Field<T>>& out) {
  // Null is tested before unknown and before conversion, so `convertTo` sees only known, non-null
  // values. The field records the null even when it is refused; the diagnostic is what tells the
  // two cases apart.
  if (v.isNull()) {
    out.value.null = true;
    if (null == Null::Refused) unsuitable(a, src, kNullNotAllowed, out.diags);
    return;
  }
  if (!v.isKnown()) {
    unsuitable(a, src, kMustBeKnown, out.diags);
    return;
  }
  hcl::Result<T> r = convertTo(v);
  if (!r) {
    unsuitable(a, src, r.error().message(), out.diags);
    return;
  }
  out.value.value = std::move(*r);
}

// Decodes one attribute: `quick` may answer from the tree for the most
// common way of writing the type; then any other plain literal is settled
// like an evaluated value; anything else is evaluated.
template <typename T, typename Quick>
Diagnosed<Field<T>> decodeAs(const Attribute* attr, const Source& src, Null null, const EvalContext* ctx, Route route,
                             hcl::Result<T> (*convertTo)(const Value&), Quick quick) {
  Diagnosed<Field<T>> out;
  // A missing attribute is not an error here: the field has no value and there is no diagnostic,
  // so a caller that requires the attribute has to check for that itself.
  if (attr == nullptr || attr->expr == nullptr) return out;
  const Expr& e = *attr->expr;
  if (route == Route::Shortcut) {
    // An empty answer from `quick` means only that the expression is not in the common form, so
    // the slower ways still get their turn.
    if (std::optional<T> v = quick(e)) {
      out.value.value = std::move(*v);
      return out;
    }
    if (std::optional<Value> v = plain::value(e)) {
      // Going through `settle` gives a literal null, or a literal of another type, the same checks
      // and messages as an evaluated value.
      settle(*attr, src, *v, null, convertTo, out);
      return out;
    }
  }
  Value v = evaluate(e, src, ctx, out.diags);
  settle(*attr, src, v, null, convertTo, out);
  return out;
}

}  // namespace

Diagnosed<Field<std::string>> text(const Attribute* attr, const Source& src, Null null, const EvalContext* ctx,
                                   Route route) {
  return decodeAs<std::string>(attr, src, null, ctx, route, &hcl::toText, [](const Expr& e) {
    size_t budget = plain::templateBudget();
    return plain::text(e, budget);
  });
}

Diagnosed<Field<bool>> boolean(const Attribute* attr, const Source& src, Null null, const EvalContext* ctx,
                               Route route) {
  return decodeAs<bool>(attr, src, null, ctx, route, &hcl::toBool, [](const Expr& e) -> std::optional<bool> {
    if (e.is<syntax::LiteralExpr>() && e.as<syntax::LiteralExpr>().literal == syntax::LiteralKind::Bool)
      return e.as<syntax::LiteralExpr>().boolValue;
    return std::nullopt;
  });
}

Diagnosed<Field<Number>> number(const Attribute* attr, const Source& src, Null null, const EvalContext* ctx,
                                Route route) {
  return decodeAs<Number>(attr, src, null, ctx, route, &hcl::toNumber, [](const Expr& e) -> std::optional<Number> {
    if (e.is<syntax::LiteralExpr>() && e.as<syntax::LiteralExpr>().literal == syntax::LiteralKind::Number)
      return Number::parse(e.as<syntax::LiteralExpr>().digits);
    return std::nullopt;
  });
}

Diagnosed<Field<std::vector<std::string>>> texts(const Attribute* attr, const Source& src, Null null,
                                                 const EvalContext* ctx, Route route) {
  return decodeAs<std::vector<std::string>>(attr, src, null, ctx, route, &hcl::toTexts,
                                            [](const Expr& e) { return plain::texts(e); });
}

namespace {

// A text the tree holds as it is, read the way the shortcut reads it.
std::optional<std::string_view> heldText(const Attribute* attr) {
  if (attr == nullptr || attr->expr == nullptr) return std::nullopt;
  size_t budget = plain::templateBudget();
  return plain::textView(*attr->expr, budget);
}

// textView() of anything but a text the tree holds as it is.
Diagnosed<Field<std::string_view>> keptTextView(const Attribute* attr, const Source& src, Scratch& scratch, Null null,
                                                const EvalContext* ctx, Route route) {
  Diagnosed<Field<std::string_view>> out;
  Diagnosed<Field<std::string>> owned = text(attr, src, null, ctx, route);
  // The string from `text` would die with this function, so it is moved into `scratch` and the
  // view is taken from there.
  if (owned.value.value) out.value.value = scratch.keep(std::move(*owned.value.value));
  out.value.null = owned.value.null;
  out.diags = std::move(owned.diags);
  return out;
}

}  // namespace

Diagnosed<Field<std::string_view>> textView(const Attribute* attr, const Source& src, Scratch& scratch, Null null,
                                            const EvalContext* ctx, Route route) {
  if (route == Route::Shortcut) {
    if (std::optional<std::string_view> v = heldText(attr))
      return Diagnosed<Field<std::string_view>>{Field<std::string_view>{*v, false}, {}};
  }
  return keptTextView(attr, src, scratch, null, ctx, route);
}

Diagnosed<Field<std::span<const std::string_view>>> textsView(const Attribute* attr, const Source& src,
                                                              Scratch& scratch, Null null, const EvalContext* ctx,
                                                              Route route) {
  Diagnosed<Field<std::span<const std::string_view>>> out;
  if (route == Route::Shortcut && attr != nullptr && attr->expr != nullptr) {
    if (std::optional<std::span<const std::string_view>> list = plain::textViews(*attr->expr, scratch)) {
      out.value.value = *list;
      return out;
    }
  }
  Diagnosed<Field<std::vector<std::string>>> owned = texts(attr, src, null, ctx, route);
  // An empty list still sets the value, to a span of size 0, which keeps it apart from a missing
  // or refused attribute.
  if (owned.value.value) {
    // The slots are reserved in one go because a span needs its views side by side; the texts
    // themselves are kept one by one.
    std::span<std::string_view> list = scratch.views(owned.value.value->size());
    for (size_t i = 0; i < list.size(); ++i) list[i] = scratch.keep(std::move((*owned.value.value)[i]));
    out.value.value = list;
  }
  out.value.null = owned.value.null;
  out.diags = std::move(owned.diags);
  return out;
}

bool plainExpr(const Expr* e) { return e != nullptr && plain::value(*e).has_value(); }

}  // namespace route

Diagnosed<Field<std::string>> text(const syntax::Attribute* attr, const Source& src, Null null,
                                   const EvalContext* ctx) {
  return route::text(attr, src, null, ctx, route::Route::Shortcut);
}

Diagnosed<Field<bool>> boolean(const syntax::Attribute* attr, const Source& src, Null null, const EvalContext* ctx) {
  // The shortcut's common case first, without a call.
  if (attr != nullptr && attr->expr != nullptr && attr->expr->is<syntax::LiteralExpr>()) {
    const syntax::LiteralExpr& l = attr->expr->as<syntax::LiteralExpr>();
    // The same test sits in `route::boolean`, and both have to give the same answer.
    if (l.literal == syntax::LiteralKind::Bool) return Diagnosed<Field<bool>>{Field<bool>{l.boolValue, false}, {}};
  }
  return route::boolean(attr, src, null, ctx, route::Route::Shortcut);
}

Diagnosed<Field<Number>> number(const syntax::Attribute* attr, const Source& src, Null null, const EvalContext* ctx) {
  return route::number(attr, src, null, ctx, route::Route::Shortcut);
}

Diagnosed<Field<std::vector<std::string>>> texts(const syntax::Attribute* attr, const Source& src, Null null,
                                                 const EvalContext* ctx) {
  return route::texts(attr, src, null, ctx, route::Route::Shortcut);
}

Diagnosed<Field<std::string_view>> textView(const syntax::Attribute* attr, const Source& src, Scratch& scratch,
                                            Null null, const EvalContext* ctx) {
  // The shortcut's common case first, without a call.
  if (std::optional<std::string_view> v = route::heldText(attr))
    return Diagnosed<Field<std::string_view>>{Field<std::string_view>{*v, false}, {}};
  // `heldText` has just failed, so this goes past `route::textView`, which would try it again.
  return route::keptTextView(attr, src, scratch, null, ctx, route::Route::Shortcut);
}

Diagnosed<Field<std::span<const std::string_view>>> textsView(const syntax::Attribute* attr, const Source& src,
                                                              Scratch& scratch, Null null, const EvalContext* ctx) {
  return route::textsView(attr, src, scratch, null, ctx, route::Route::Shortcut);
}

}  // namespace hcl::decode
