/*
 * Provides the built-in functions over lists and maps, from length and concat to range and sort,
 * and gathers them by name into one Set. Each takes its arguments as a vector, checks their kinds
 * at run time and returns either a new value or a failure carrying the message. Lists and tuples
 * share the Tuple kind and maps and objects the Object kind, so one check covers both. The bodies
 * index their fixed arguments without testing the count, and so depend on the parameter lists
 * declared in collections().
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "hcl/functions/library.h"
#include "hcl/functions/support.h"

namespace hcl::functions {

using detail::fail;

namespace {

using Args = const std::vector<Value>&;

// Names a kind for error messages. With no default label in the switch, a compiler can warn when a
// new kind is left out.
const char* kindName(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Number: return "number";
    case Value::Kind::String: return "string";
    case Value::Kind::Tuple: return "tuple";
    case Value::Kind::Object: return "object";
    case Value::Kind::Unknown: break;
  }
  return "unknown";
}

// Equality as contains, distinct and index use it: a comparison that gives no answer counts as not
// equal, so such an element is neither found nor dropped as a duplicate.
bool same(const Value& a, const Value& b) { return a.equals(b).value_or(false); }

// A string is measured in grapheme clusters, not bytes, so a letter followed by a combining accent
// counts as one.
hcl::Result<Value> length(Args a) {
  switch (a[0].kind()) {
    case Value::Kind::String: return Value::number(static_cast<int64_t>(base::graphemeCount(a[0].asString())));
    case Value::Kind::Tuple: return Value::number(static_cast<int64_t>(a[0].asTuple().size()));
    case Value::Kind::Object: return Value::number(static_cast<int64_t>(a[0].asObject().size()));
    default: return fail("argument must be a string, a collection type, or a structural type");
  }
}

// The parameter is variadic, so a call without arguments reaches this body and is refused here.
hcl::Result<Value> concat(Args a) {
  if (a.empty()) return fail("at least one argument is required");
  std::vector<Value> out;
  for (const Value& seq : a) {
    if (seq.kind() != Value::Kind::Tuple)
      return fail(std::string("all arguments must be lists or tuples; got ") + kindName(seq));
    out.insert(out.end(), seq.asTuple().begin(), seq.asTuple().end());
  }
  return Value::tuple(std::move(out));
}

// The elements of a list or tuple as a copy, or a failure naming the kind that was given. Callers
// pass the error on unchanged.
hcl::Result<std::vector<Value>> sequence(const Value& v) {
  if (v.kind() != Value::Kind::Tuple) return fail(std::string("a list or tuple is required, got ") + kindName(v));
  return v.asTuple();
}

// The same check as sequence, for maps and objects.
hcl::Result<Value::Attributes> mapping(const Value& v) {
  if (v.kind() != Value::Kind::Object) return fail(std::string("a map or object is required, got ") + kindName(v));
  return v.asObject();
}

// Stops at the first match; an empty list gives false.
hcl::Result<Value> contains(Args a) {
  auto list = sequence(a[0]);
  if (!list) return hcl::Fail(list.error());
  return Value::boolean(std::any_of(list->begin(), list->end(), [&](const Value& e) { return same(e, a[1]); }));
}

// Walks the entries in the map's own order, as values does, so for one map the nth key belongs to
// the nth value.
hcl::Result<Value> keys(Args a) {
  auto m = mapping(a[0]);
  if (!m) return hcl::Fail(m.error());
  std::vector<Value> out;
  for (const auto& [k, v] : *m) out.push_back(Value::string(k));
  return Value::tuple(std::move(out));
}

hcl::Result<Value> values(Args a) {
  auto m = mapping(a[0]);
  if (!m) return hcl::Fail(m.error());
  std::vector<Value> out;
  for (const auto& [k, v] : *m) out.push_back(v);
  return Value::tuple(std::move(out));
}

// The default is declared as a variadic parameter to make it optional, which would admit several;
// the size check limits it to one. The default is returned as it is, without conversion to the
// type of the other entries.
hcl::Result<Value> lookup(Args a) {
  auto m = mapping(a[0]);
  if (!m) return hcl::Fail(m.error());
  if (a.size() > 3) return fail("at most one default value is allowed");
  const std::string& key = a[1].asString();
  auto it = m->find(key);
  if (it != m->end()) return it->second;
  if (a.size() == 3) return a[2];
  return fail("the given object has no attribute " + detail::quoted(key));
}

hcl::Result<Value> merge(Args a) {
  Value::Attributes out;
  for (const Value& m : a) {
    // Null arguments are let in by the parameter and count as empty maps.
    if (m.isNull()) continue;
    if (m.kind() != Value::Kind::Object)
      return fail(std::string("arguments must be maps or objects, got ") + kindName(m));
    // Later arguments win: merging {a=1, b=2} with {b=3} gives {a=1, b=3}.
    for (const auto& [k, v] : m.asObject()) out.insert_or_assign(k, v);
  }
  return Value::object(std::move(out));
}

// Keeps the first of equal elements and the order of the rest. Each element is compared with those
// already kept, so the time grows with the square of the list's length.
hcl::Result<Value> distinct(Args a) {
  auto list = sequence(a[0]);
  if (!list) return hcl::Fail(list.error());
  std::vector<Value> out;
  for (const Value& e : *list)
    if (std::none_of(out.begin(), out.end(), [&](const Value& o) { return same(o, e); })) out.push_back(e);
  return Value::tuple(std::move(out));
}

// Appends the leaves of `list` to `out` in order, descending into tuples at any depth. Objects are
// kept whole, even when they hold lists, and an empty tuple adds nothing: [1, [2, [3]], []]
// becomes [1, 2, 3].
void flattenInto(std::vector<Value>& out, const std::vector<Value>& list) {
  for (const Value& e : list) {
    if (e.kind() == Value::Kind::Tuple)
      flattenInto(out, e.asTuple());
    else
      out.push_back(e);
  }
}

hcl::Result<Value> flatten(Args a) {
  auto list = sequence(a[0]);
  if (!list) return hcl::Fail(list.error());
  std::vector<Value> out;
  flattenInto(out, *list);
  return Value::tuple(std::move(out));
}

// range(limit), range(start, limit), range(start, limit, step).
hcl::Result<Value> range(Args a) {
  // Bounds the work and memory one call can take.
  constexpr size_t kMaxElements = 1024;
  if (a.empty() || a.size() > 3) return fail("must have one, two, or three arguments");
  Number start, limit, step = Number::fromInt(1);
  if (a.size() == 1) {
    limit = a[0].asNumber();
  } else {
    start = a[0].asNumber();
    limit = a[1].asNumber();
  }
  // Without an explicit step the direction follows the bounds: range(3, 0) steps by -1 and gives
  // 3, 2, 1.
  if (a.size() == 3)
    step = a[2].asNumber();
  else if (Number::compare(start, limit) > 0)
    step = Number::fromInt(-1);
  // A zero step would never reach the limit, and one of the wrong sign would move away from it.
  // Equal bounds pass with a step of either sign and give an empty list.
  if (step.isZero()) return fail("step must not be zero");
  if (Number::compare(start, limit) != 0 && step.negative() != (Number::compare(start, limit) > 0))
    return fail(step.negative() ? "step must be positive when start is less than limit"
                                : "step must be negative when start is greater than limit");
  std::vector<Value> out;
  // The limit itself is left out, and the comparison turns with the step's sign.
  for (Number n = start; step.negative() ? Number::compare(n, limit) > 0 : Number::compare(n, limit) < 0;) {
    // Tested only when another number is due, so exactly 1024 elements are still allowed.
    if (out.size() == kMaxElements)
      return fail("more than " + std::to_string(kMaxElements) + " numbers would be generated");
    out.push_back(Value::number(n));
    auto next = Number::add(n, step);
    if (!next) return hcl::Fail(next.error());
    n = *next;
  }
  return Value::tuple(std::move(out));
}

hcl::Result<Value> element(Args a) {
  auto list = sequence(a[0]);
  if (!list) return hcl::Fail(list.error());
  auto index = detail::wholeNumber(a[1], "index");
  if (!index) return hcl::Fail(index.error());
  // Both checks must come before the return: a negative index would turn into a huge size_t, and
  // an empty list would make the remainder divide by zero.
  if (*index < 0) return fail("cannot use element function with a negative index");
  if (list->empty()) return fail("cannot use element function with an empty list");
  // An index past the end wraps around: index 5 in a list of three gives 5 % 3 = 2, the last
  // element.
  return (*list)[static_cast<size_t>(*index) % list->size()];
}

// The position of the first equal element, counted from 0. A missing item is a failure, not -1.
hcl::Result<Value> index(Args a) {
  auto list = sequence(a[0]);
  if (!list) return hcl::Fail(list.error());
  for (size_t i = 0; i < list->size(); ++i)
    if (same((*list)[i], a[1])) return Value::number(static_cast<int64_t>(i));
  return fail("item not found");
}

hcl::Result<Value> sort(Args a) {
  std::vector<Value> list = a[0].asTuple();
  // Nulls are refused before sorting because the comparison reads every element as a string.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].isNull())
      return fail("given list element " + std::to_string(i) + " is null; a null string cannot be sorted");
  // Strings compare byte by byte, without regard to locale, so "B" sorts before "a".
  std::stable_sort(list.begin(), list.end(),
                   [](const Value& x, const Value& y) { return x.asString() < y.asString(); });
  return Value::tuple(std::move(list));
}

}  // namespace

// Each entry lists the fixed parameters, then a variadic one or {}, the body and, where it is
// known beforehand, the result type. Functions whose result depends on their arguments, such as
// lookup and merge, leave the type out. Parameters wrapped in nullable let null reach the body,
// which has to cope with it.
Set collections() {
  const Type number = Type::number();
  Set s;
  s["length"] = Function({Param("value")}, {}, length, number);
  s["concat"] = Function({}, Param("seqs"), concat);
  s["contains"] = Function({Param("list"), detail::nullable(Param("value"))}, {}, contains, Type::boolean());
  s["keys"] = Function({Param("inputMap")}, {}, keys, Type::list(Type::string()));
  s["values"] = Function({Param("mapping")}, {}, values);
  s["lookup"] = Function({Param("inputMap"), Param("key", Type::string())}, detail::nullable(Param("default")), lookup);
  s["merge"] = Function({}, detail::nullable(Param("maps")), merge);
  s["distinct"] = Function({Param("list")}, {}, distinct);
  s["flatten"] = Function({Param("list")}, {}, flatten);
  s["range"] = Function({}, Param("params", number), range, Type::list(number));
  s["element"] = Function({Param("list"), Param("index", number)}, {}, element);
  s["index"] = Function({Param("list"), detail::nullable(Param("value"))}, {}, index, number);
  s["sort"] = Function({Param("list", Type::list(Type::string()))}, {}, sort, Type::list(Type::string()));
  return s;
}

}  // namespace hcl::functions
