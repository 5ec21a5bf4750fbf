/*
 * Applies attribute, index and splat steps to a value during evaluation. `traverse` feeds the
 * result of one step into the next and calls itself for what follows a splat. A failed step
 * reports an error and gives an unknown value, which lets the remaining steps run without piling
 * up errors about the same mistake.
 */
#include "base/quote.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluator.h"
#include "hcl/suggest.h"

namespace hcl {

using syntax::Traverser;

Value Evaluator::traverse(Value v, const std::vector<Traverser>& steps, size_t from) {
  for (size_t i = from; i < steps.size(); ++i) {
    const Traverser& step = steps[i];
    switch (step.kind) {
      case Traverser::Kind::Attr: v = getAttr(v, std::string(step.name), step.span); break;
      case Traverser::Kind::Index: v = index(v, eval(step.key), step.span); break;
      case Traverser::Kind::Splat: {
        // The rest of the traversal applies to each item.
        if (v.isNull()) return Value::tuple({});
        if (!v.isKnown()) return Value::unknown();
        if (depth_ >= kMaxDepth) {
          exhausted(step.span, "This expression is nested too deeply to evaluate.");
          return Value::unknown();
        }
        // A value that is not a tuple counts as a list of one. With `n` as the step after the
        // splat, a tuple of objects with n = 1 and n = 2 gives [1, 2], and a single object with n
        // = 1 gives [1].
        std::vector<Value> items = v.kind() == Value::Kind::Tuple ? v.asTuple() : std::vector<Value>{v};
        std::vector<Value> out;
        size_t before = errorCount();
        ++depth_;
        for (auto& item : items) {
          out.push_back(traverse(std::move(item), steps, i + 1));
          // The first item with an error ends the loop, so a mistake shared by many items is
          // reported once. Leaving by `break` still reaches `--depth_`, which keeps the count
          // balanced.
          if (errorCount() != before) break;
        }
        --depth_;
        if (errorCount() != before) return Value::unknown();
        return Value::tuple(std::move(out));
      }
    }
  }
  return v;
}

Value Evaluator::getAttr(const Value& v, const std::string& name, Span at) {
  switch (v.kind()) {
    case Value::Kind::Null:
      error(at, "Attempt to get attribute from null value", "This value is null, so it does not have any attributes.");
      return Value::unknown();
    case Value::Kind::Unknown: {
      Type t = v.type();
      if (t.kind() != Type::Kind::Object) return Value::unknown();
      auto it = t.attributes().find(name);
      // The attribute's type is known although its value is not, so the type is passed on for
      // later steps to check against.
      if (it != t.attributes().end()) return Value::unknown(it->second);
      break;  // an object type without it: reported below
    }
    case Value::Kind::Object: {
      auto it = v.asObject().find(name);
      if (it != v.asObject().end()) return it->second;
      break;
    }
    case Value::Kind::Tuple:
      error(at, "Unsupported attribute", "This value does not have any attributes.");
      return Value::unknown();
    default:
      error(at, "Unsupported attribute",
            "Can't access attributes on a primitive-typed value (" + v.type().friendlyName() + ").");
      return Value::unknown();
  }
  error(at, "Unsupported attribute",
        "This object does not have an attribute named " + base::quote(name, base::Escape::Nothing) + ".");
  return Value::unknown();
}

Value Evaluator::index(const Value& collection, const Value& key, Span at) {
  static const std::string kNoElement = "The given key does not identify an element in this collection value";
  if (collection.isNull()) {
    error(at, "Attempt to index null value", "This value is null, so it does not have any indices.");
    return Value::unknown();
  }
  if (key.isNull()) {
    error(at, "Invalid index", "Can't use a null value as an indexing key.");
    return Value::unknown();
  }
  // This comes after the null checks, so a null key is an error even for an unknown collection.
  if (!collection.isKnown()) return Value::unknown();
  switch (collection.kind()) {
    case Value::Kind::Tuple: {
      auto k = convert(key, Type::number());
      if (!k) {
        error(at, "Invalid index", kNoElement + ": " + k.error().message() + ".");
        return Value::unknown();
      }
      if (!k->isKnown()) return Value::unknown();
      const Number& n = k->asNumber();
      const auto& elements = collection.asTuple();
      auto i = n.toInt64();
      const char* problem = nullptr;
      // Fraction and sign are tested before the range so that they get their own messages.
      // Negative zero passes and means element 0.
      if (!n.isInteger())
        problem = "indexing a sequence requires a whole number, but the given index has a fractional part";
      else if (n.negative() && !n.isZero())
        problem = "a negative number is not a valid index for a sequence";
      if (problem) {
        error(at, "Invalid index", kNoElement + ": " + problem + ".");
        return Value::unknown();
      }
      // `i` is empty for a whole number that does not fit in 64 bits. Negatives are gone by now,
      // so the cast keeps the value: with 3 elements, 2 is found and 3 is refused.
      if (!i || static_cast<uint64_t>(*i) >= elements.size()) {
        error(at, "Invalid index", kNoElement + ".");
        return Value::unknown();
      }
      return elements[static_cast<size_t>(*i)];
    }
    case Value::Kind::Object: {
      auto k = convert(key, Type::string());
      if (!k) {
        error(at, "Invalid index", kNoElement + ": " + k.error().message() + ".");
        return Value::unknown();
      }
      if (!k->isKnown()) return Value::unknown();
      const auto& attributes = collection.asObject();
      auto it = attributes.find(k->asString());
      if (it != attributes.end()) return it->second;
      // The names are collected only once the lookup has failed, for the suggestion in the
      // message.
      std::vector<std::string> names;
      for (const auto& [name, v] : attributes) names.push_back(name);
      error(at, "Invalid index", kNoElement + "." + suggestName(k->asString(), names));
      return Value::unknown();
    }
    default: error(at, "Invalid index", "This value does not have any indices."); return Value::unknown();
  }
}

}  // namespace hcl
