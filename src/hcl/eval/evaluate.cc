/*
 * Walks a syntax tree and computes its value, reporting errors as diagnostics and carrying on with
 * unknown values in their place. run() calls eval(), which keeps the limits on steps and depth and
 * passes the node to dispatch(); the handlers there call eval() for their parts. Names resolve
 * through locals_, a stack filled by 'for' loops, and then the context, while splatItems_ holds
 * the items of running splats. Several handlers compare errorCount() before and after a stretch of
 * work to learn whether something in it failed.
 */
#include "hcl/eval/evaluate.h"

#include <algorithm>
#include <set>

#include "base/quote.h"
#include "hcl/eval/convert.h"
#include "hcl/eval/evaluator.h"
#include "hcl/eval/unify.h"
#include "hcl/suggest.h"

namespace hcl {

using syntax::Expr;
using syntax::ExprKind;

Value evaluate(const Expr& e, const Source& src, const EvalContext* ctx, Diagnostics& diags) {
  Evaluator ev(src, ctx, diags);
  return ev.run(e);
}

// Runs from the opening bracket to the end of the expression: for `names[5]` at 0-8 with the
// bracket at 5 it is 5-8. An opening span that is empty or starts outside the expression gives the
// whole span instead.
Span bracketSpan(const Expr& e) {
  const Span& open = e.openSpan;
  if (open.end > open.start && open.start >= e.span.start && open.start < e.span.end)
    return Span{open.start, e.span.end};
  return e.span;
}

Span betweenSpan(Span a, Span b) { return Span{std::min(a.start, b.start), std::max(a.end, b.end)}; }

namespace {

// The span of `name` at the start of `e` (a variable's root, a call's name).
Span nameSpan(const Expr& e, std::string_view name) {
  // The end is capped at the expression's own, so the name can't reach past it. For `outr()` at
  // 0-6 this gives 0-4.
  auto end = static_cast<uint32_t>(std::min<size_t>(e.span.start + name.size(), e.span.end));
  return Span{e.span.start, end};
}

}  // namespace

void Evaluator::error(Span at, std::string summary, std::string detail) {
  // Past the limit an error is counted in dropped_ but not stored, which bounds the output.
  if (kept_ >= kMaxDiagnostics) {
    ++dropped_;
    return;
  }
  ++kept_;
  diags_->error(src_.range(at), std::move(summary), std::move(detail));
}

// The first limit hit is the one reported. From then on eval() returns unknown at once, so the
// rest of the tree is abandoned quickly.
void Evaluator::exhausted(Span at, const char* detail) {
  if (stopped_) return;
  stopped_ = true;
  // Kept apart so that it is reported even when it arises in a branch whose
  // diagnostics are dropped.
  stopNote_ = Diagnostic{Severity::Error, "Expression too complex", detail, src_.range(at)};
}

Value Evaluator::run(const Expr& e) {
  Value v = eval(e);
  // The note goes straight to the caller's list, past the diagnostic limit; evalAside() has put
  // diags_ back by now. The computed value is thrown away, as parts of it were cut short.
  if (stopNote_) {
    diags_->add(*stopNote_);
    return Value::unknown();
  }
  return v;
}

Value Evaluator::eval(const Expr& e) {
  if (stopped_) return Value::unknown();
  // Steps add up over the whole evaluation, which bounds loops over large collections; depth
  // counts the nesting at this moment, which bounds the recursion of this method.
  if (++steps_ > kMaxSteps) {
    exhausted(e.span, "Evaluating this expression takes more steps than allowed.");
    return Value::unknown();
  }
  if (depth_ >= kMaxDepth) {
    exhausted(e.span, "This expression is nested too deeply to evaluate.");
    return Value::unknown();
  }
  ++depth_;
  Value v = dispatch(e);
  --depth_;
  return v;
}

// Diagnostics go to `out` and the two counters start at zero, so errors here neither use up the
// outer limit nor change the outer counts. steps_ and depth_ stay shared, so work done aside still
// counts towards those limits. The saved state must be put back before returning.
Value Evaluator::evalAside(const Expr& e, Diagnostics& out) {
  Diagnostics* saved = diags_;
  size_t savedKept = kept_, savedDropped = dropped_;
  diags_ = &out;
  kept_ = dropped_ = 0;
  Value v = eval(e);
  diags_ = saved;
  kept_ = savedKept;
  dropped_ = savedDropped;
  return v;
}

Value Evaluator::dispatch(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Literal: return literal(e);
    case ExprKind::Template: return templ(e);
    // The inner value is passed on as it is, without becoming text.
    case ExprKind::TemplateWrap: return eval(e.as<syntax::TemplateWrapExpr>().inner);
    case ExprKind::TemplateLiteral: return Value::string(std::string(e.as<syntax::TemplateLiteralExpr>().text));
    case ExprKind::TemplateIf: return templateIf(e);
    case ExprKind::TemplateFor: return templateFor(e);
    case ExprKind::ScopeTraversal: return scopeTraversal(e);
    case ExprKind::RelativeTraversal: {
      const auto& r = e.as<syntax::RelativeTraversalExpr>();
      return traverse(eval(r.source), r.traversal, 0);
    }
    case ExprKind::Index: {
      const auto& i = e.as<syntax::IndexExpr>();
      // The collection goes before the key, so their diagnostics come in the order of the source.
      Value collection = eval(i.collection);
      Value key = eval(i.key);
      return index(collection, key, bracketSpan(e));
    }
    case ExprKind::FunctionCall: return call(e);
    case ExprKind::Conditional: return conditional(e);
    case ExprKind::Binary: return binaryChain(e);
    case ExprKind::Unary: return unary(e);
    case ExprKind::Tuple: return tuple(e);
    case ExprKind::Object: return object(e);
    case ExprKind::ObjectKey: return objectKey(e);
    case ExprKind::For: return forExpr(e);
    case ExprKind::Splat: return splat(e);
    // The innermost running splat supplies its item; outside of a splat there is none, and the
    // value is unknown.
    case ExprKind::AnonSymbol: return splatItems_.empty() ? Value::unknown() : splatItems_.back();
    case ExprKind::Parens: return eval(e.as<syntax::ParensExpr>().inner);
  }
  return Value::unknown();
}

Value Evaluator::literal(const Expr& e) {
  const auto& l = e.as<syntax::LiteralExpr>();
  switch (l.literal) {
    case syntax::LiteralKind::Null: return Value::null();
    case syntax::LiteralKind::Bool: return Value::boolean(l.boolValue);
    case syntax::LiteralKind::Number:
      if (auto n = Number::parse(l.digits)) return Value::number(*n);
      error(e.span, "Invalid number literal", "Failed to recognize the value of this number literal.");
      // The unknown keeps the number type, so type checks further out still work on it.
      return Value::unknown(Type::number());
  }
  return Value::unknown();
}

// Searches from the back, as the innermost 'for' pushed its names last, and then the context.
// `out` is left untouched when nothing is found.
bool Evaluator::lookup(std::string_view name, Value& out) const {
  for (auto it = locals_.rbegin(); it != locals_.rend(); ++it) {
    if (it->name == name) {
      out = it->value;
      return true;
    }
  }
  const Value* found = ctx_ ? ctx_->variable(name) : nullptr;
  if (!found) return false;
  out = *found;
  return true;
}

std::vector<std::string> Evaluator::visibleNames() const {
  std::set<std::string> names;
  for (const auto& l : locals_) names.insert(l.name);
  if (ctx_)
    for (std::string& name : ctx_->variableNames()) names.insert(std::move(name));
  return {names.begin(), names.end()};
}

Value Evaluator::scopeTraversal(const Expr& e) {
  const auto& t = e.as<syntax::ScopeTraversalExpr>();
  Value root;
  if (!lookup(t.name, root)) {
    // Inside a 'for' there is at least the loop's own name, so a missing variable is reported as
    // unknown even without a context; with no names in reach, variables as such are refused.
    bool anyVariables = !locals_.empty() || (ctx_ && ctx_->hasVariables());
    if (!anyVariables) {
      error(nameSpan(e, t.name), "Variables not allowed", "Variables may not be used here.");
    } else {
      error(nameSpan(e, t.name), "Unknown variable",
            "There is no variable named " + base::quote(t.name) + "." + suggestName(t.name, visibleNames()));
    }
    return Value::unknown();
  }
  return traverse(std::move(root), t.traversal, 0);
}

Value Evaluator::call(const Expr& e) {
  const auto& c = e.as<syntax::CallExpr>();
  if (!ctx_ || !ctx_->hasFunctions()) {
    error(e.span, "Function calls not allowed", "Functions may not be called here.");
    return Value::unknown();
  }
  const Function* fn = ctx_->function(c.name);
  if (!fn) {
    error(nameSpan(e, c.name), "Call to unknown function",
          "There is no function named " + base::quote(c.name) + "." + suggestName(c.name, ctx_->functionNames()));
    return Value::unknown();
  }
  // Remembers the count so that an error in an argument ends the call before apply(): its cause
  // has been reported, and the checks there would work on an unknown.
  size_t before = errorCount();
  std::vector<Value> args;
  std::vector<Span> spans;  // each argument's, for diagnostics
  for (const Expr* arg : c.args) {
    args.push_back(eval(arg));
    spans.push_back(arg ? arg->span : e.span);
  }
  // The last argument's elements take its place: with names = ["a", "b"], `join("-", names...)`
  // becomes three arguments. They share the span of the expanding expression, which keeps `spans`
  // parallel to `args`.
  if (c.expandFinal && !c.args.empty() && c.args.back()) {
    Value last = std::move(args.back());
    args.pop_back();
    spans.pop_back();
    Span at = c.args.back()->span;
    if (last.isNull()) {
      error(at, "Invalid expanding argument value", "The expanding argument (indicated by ...) must not be null.");
      return Value::unknown();
    }
    // Without the elements the number of arguments isn't known, so the count can't be checked and
    // the call isn't made.
    if (!last.isKnown()) return Value::unknown();
    if (last.kind() != Value::Kind::Tuple) {
      error(at, "Invalid expanding argument value",
            "The expanding argument (indicated by ...) must be of a tuple, list, or set type.");
      return Value::unknown();
    }
    for (const auto& v : last.asTuple()) {
      args.push_back(v);
      spans.push_back(at);
    }
  }
  if (errorCount() != before) return Value::unknown();
  // The last character, the closing parenthesis, is where a missing argument is reported:
  // `repeat("a")` at 0-11 gives 10-11. An empty span is used as it is.
  Span closing = e.span.end > e.span.start ? Span{e.span.end - 1, e.span.end} : e.span;
  return apply(*fn, c.name, std::move(args), spans, closing, e.span);
}

Value Evaluator::conditional(const Expr& e) {
  const auto& c = e.as<syntax::ConditionalExpr>();
  if (!c.cond || !c.whenTrue || !c.whenFalse) return Value::unknown();
  // Both results are evaluated for their types; only the chosen one's
  // diagnostics are reported.
  Diagnostics trueDiags, falseDiags;
  Value t = evalAside(*c.whenTrue, trueDiags);
  Value f = evalAside(*c.whenFalse, falseDiags);
  auto type = unify(t.type(), f.type());
  // On this return and the others before a branch is picked, the diagnostics collected from both
  // branches are dropped.
  if (!type) {
    error(betweenSpan(c.whenTrue->span, c.whenFalse->span), "Inconsistent conditional result types",
          "The true and false result expressions must have consistent types. The 'true' value is " +
              t.type().friendlyName() + ", but the 'false' value is " + f.type().friendlyName() + ".");
    return Value::unknown();
  }
  Value cond = eval(*c.cond);
  // Null has to be caught here, as convert() below would pass it on and asBool would have no bool
  // to read.
  if (cond.isNull()) {
    error(c.cond->span, "Null condition", "The condition value is null. Conditions must either be true or false.");
    return Value::unknown(*type);
  }
  auto b = convert(cond, Type::boolean());
  if (!b) {
    error(c.cond->span, "Incorrect condition type", "The condition expression must be of type bool.");
    return Value::unknown(*type);
  }
  if (!b->isKnown()) return Value::unknown(*type);
  bool pick = b->asBool();
  for (const Diagnostic& d : pick ? trueDiags : falseDiags) {
    // The same limit as in error(), applied by hand because these diagnostics are already built.
    if (kept_ >= kMaxDiagnostics) {
      ++dropped_;
      continue;
    }
    ++kept_;
    diags_->add(d);
  }
  // The chosen value takes the common type, whichever branch it came from: with 1 and "a" as
  // results, a true condition gives the text "1".
  auto result = convert(pick ? t : f, *type);
  if (!result) {
    error(pick ? c.whenTrue->span : c.whenFalse->span, "Inconsistent conditional result types",
          std::string("The ") + (pick ? "true" : "false") +
              " result value has the wrong type: " + result.error().message() + ".");
    return Value::unknown(*type);
  }
  return *result;
}

Value Evaluator::unary(const Expr& e) {
  const auto& u = e.as<syntax::UnaryExpr>();
  bool negate = u.op == syntax::Op::Negate;
  Type want = negate ? Type::number() : Type::boolean();
  Value v = eval(u.operand);
  // Operands convert from text as well: `-"5"` gives -5 and `!"true"` gives false. A null passes
  // through the conversion, so it needs its own test before the value is read.
  auto operand = convert(v, want);
  if (!operand) {
    error(u.operand ? u.operand->span : e.span, "Invalid operand",
          "Unsuitable value for unary operand: " + operand.error().message() + ".");
    return Value::unknown(want);
  }
  if (operand->isNull()) {
    error(e.span, "Operation failed", "Error during operation: argument must not be null.");
    return Value::unknown(want);
  }
  if (!operand->isKnown()) return Value::unknown(want);
  return negate ? Value::number(operand->asNumber().negated()) : Value::boolean(!operand->asBool());
}

Value Evaluator::tuple(const Expr& e) {
  const auto& t = e.as<syntax::TupleExpr>();
  std::vector<Value> elements;
  elements.reserve(t.items.size());
  // An unknown element stays inside, and the tuple itself counts as known; code that needs the
  // content must test for unknowns within it.
  for (const Expr* part : t.items) elements.push_back(eval(part));
  return Value::tuple(std::move(elements));
}

Value Evaluator::object(const Expr& e) {
  Value::Attributes attributes;
  bool known = true;
  for (const auto& item : e.as<syntax::ObjectExpr>().items) {
    Value key = item.key ? objectKey(*item.key) : Value::unknown();
    Value value = eval(item.value);
    // One unknown key makes the whole object unknown, since it might equal any other. The loop
    // goes on so that errors in later items are reported.
    if (!key.isKnown()) {
      known = false;
      continue;
    }
    attributes.insert_or_assign(key.asString(), std::move(value));  // a later item wins
  }
  return known ? Value::object(std::move(attributes)) : Value::unknown();
}

// Returns a known string or an unknown, but not null, so object() can read it as text after
// testing isKnown().
Value Evaluator::objectKey(const Expr& key) {
  const Expr* inner = &key;
  bool forced = false;
  if (key.is<syntax::ObjectKeyExpr>()) {
    inner = key.as<syntax::ObjectKeyExpr>().key;
    forced = key.as<syntax::ObjectKeyExpr>().forceNonLiteral;
  }
  if (!inner) return Value::unknown();
  // In `{env = 1}` the key is the text "env" even if a variable env exists; with forceNonLiteral
  // set, the variable's value is the key. A name followed by a traversal is refused as ambiguous,
  // and a number literal falls through to be evaluated and turned into text.
  if (!forced) {
    // A bare name, or a keyword, is the key's literal text.
    if (inner->is<syntax::ScopeTraversalExpr>()) {
      const auto& t = inner->as<syntax::ScopeTraversalExpr>();
      if (t.traversal.empty()) return Value::string(std::string(t.name));
      error(inner->span, "Ambiguous attribute key",
            "If this expression is intended to be a reference, wrap it in parentheses. If it's instead intended "
            "as a literal name containing periods, wrap it in quotes to create a string literal.");
      return Value::unknown();
    }
    if (inner->is<syntax::LiteralExpr>()) {
      const auto& l = inner->as<syntax::LiteralExpr>();
      if (l.literal == syntax::LiteralKind::Null) return Value::string("null");
      if (l.literal == syntax::LiteralKind::Bool) return Value::string(l.boolValue ? "true" : "false");
    }
  }
  Value k = eval(*inner);
  if (k.isNull()) {
    error(inner->span, "Null value as key", "Can't use a null value as a key.");
    return Value::unknown();
  }
  auto s = convert(k, Type::string());
  if (!s) {
    error(inner->span, "Incorrect key type", "Can't use this value as a key: " + s.error().message() + ".");
    return Value::unknown();
  }
  return *s;
}

// False means an error was reported. True with `known` false means the collection is unknown and
// `items` got nothing, so a caller must test both. Tuple items are keyed by position from 0,
// object items by attribute name.
bool Evaluator::iterate(const Value& collection, const Expr& collectionExpr,
                        std::vector<std::pair<Value, Value>>& items, bool& known) {
  known = true;
  switch (collection.kind()) {
    case Value::Kind::Null:
      error(collectionExpr.span, "Iteration over null value",
            "A null value cannot be used as the collection in a 'for' expression.");
      return false;
    case Value::Kind::Unknown: known = false; return true;
    case Value::Kind::Tuple: {
      const auto& elements = collection.asTuple();
      for (size_t i = 0; i < elements.size(); ++i)
        items.emplace_back(Value::number(static_cast<int64_t>(i)), elements[i]);
      return true;
    }
    case Value::Kind::Object:
      for (const auto& [name, v] : collection.asObject()) items.emplace_back(Value::string(name), v);
      return true;
    default:
      error(collectionExpr.span, "Iteration over non-iterable value",
            "A value of type " + collection.type().friendlyName() +
                " cannot be used as the collection in a 'for' expression.");
      return false;
  }
}

Value Evaluator::forExpr(const Expr& e) {
  const auto& f = e.as<syntax::ForExpr>();
  if (!f.collection) return Value::unknown();
  std::vector<std::pair<Value, Value>> items;
  bool known = true;
  // `known` is written by iterate() before it is read, as || works from left to right. The
  // collection is evaluated before the loop's names are pushed, so it can't refer to them.
  if (!iterate(eval(*f.collection), *f.collection, items, known) || !known) return Value::unknown();
  // With one name it is the value's; with two the first names the key.
  std::string valueName(f.valueVar.empty() ? f.keyVar : f.valueVar);
  // A single name arrives in keyVar: `for env in ...` gives valueName env and an empty keyName, so
  // no key is bound below.
  std::string keyName(f.valueVar.empty() ? f.valueVar : f.keyVar);
  auto spanOf = [&](const Expr* x) { return x ? x->span : e.span; };

  std::vector<Value> elements;
  Value::Attributes attributes;
  std::map<std::string, std::vector<Value>> groups;
  bool failed = false;
  size_t before = errorCount();
  for (const auto& [key, value] : items) {
    // Names pushed for an item are cut off again at this mark. The value goes on last, so it wins
    // the backward search if both names are equal.
    size_t mark = locals_.size();
    if (!keyName.empty()) locals_.push_back({keyName, key});
    locals_.push_back({valueName, value});
    // One item; true to stop the loop.
    auto step = [&]() -> bool {
      if (f.cond) {
        Value c = eval(*f.cond);
        if (c.isNull()) {
          error(f.cond->span, "Condition is null", "The value of the 'if' clause must not be null.");
          return true;
        }
        auto b = convert(c, Type::boolean());
        if (!b) {
          error(f.cond->span, "Invalid 'for' condition",
                "The 'if' clause value is invalid: " + b.error().message() + ".");
          return true;
        }
        // Whether the item belongs is open, so the whole result becomes unknown; later items are
        // still run for their errors.
        if (!b->isKnown()) {
          known = false;
          return false;
        }
        if (!b->asBool()) return false;
      }
      if (!f.object) {
        elements.push_back(eval(f.value));
        return false;
      }
      // Key and value are both evaluated before the key is tested, so errors from either are
      // reported.
      Value k = eval(f.key);
      Value v = eval(f.value);
      if (k.isNull()) {
        error(spanOf(f.key), "Invalid object key", "Key expression in 'for' expression must not produce a null value.");
        return true;
      }
      auto name = convert(k, Type::string());
      if (!name) {
        error(spanOf(f.key), "Invalid object key",
              "The key expression produced an invalid result: " + name.error().message() + ".");
        return true;
      }
      if (!name->isKnown()) {
        known = false;
        return false;
      }
      // Grouping gathers values by key: a = 1, a = 2 and b = 3 give a = [1, 2] and b = [3].
      if (f.grouped) {
        groups[name->asString()].push_back(std::move(v));
        return false;
      }
      // Unlike in object(), where the later item wins, a repeated key is an error here.
      if (attributes.count(name->asString())) {
        error(spanOf(f.key), "Duplicate object key",
              "Two different items produced the key " + base::quote(name->asString(), base::Escape::Nothing) +
                  " in this 'for' expression. If duplicates are expected, use the ellipsis (...) after the value "
                  "expression to enable grouping by key.");
        return true;
      }
      attributes.emplace(name->asString(), std::move(v));
      return false;
    };
    // The names are dropped before the outcome is looked at, so breaking out of the loop can't
    // leave them behind.
    bool stop = step();
    locals_.resize(mark);
    // One failing item is enough: the others would mostly repeat it.
    if (stop || errorCount() != before) {
      // step() returns true for errors it reports itself; errors inside the evaluated parts show
      // up in the count alone.
      failed = true;
      break;
    }
  }
  if (failed || !known) return Value::unknown();
  if (!f.object) return Value::tuple(std::move(elements));
  // groups has entries only when grouping, where attributes is still empty, so the names can't
  // clash.
  for (auto& [name, values] : groups) attributes.emplace(name, Value::tuple(std::move(values)));
  return Value::object(std::move(attributes));
}

Value Evaluator::splat(const Expr& e) {
  const auto& sp = e.as<syntax::SplatExpr>();
  Value source = eval(sp.source);
  // A null is "no items"; any other single value is one item.
  if (source.isNull()) return Value::tuple({});
  // An unknown may turn out to be null, a tuple or a single value, so even the number of items is
  // open.
  if (!source.isKnown()) return Value::unknown();
  std::vector<Value> items = source.kind() == Value::Kind::Tuple ? source.asTuple() : std::vector<Value>{source};
  if (!sp.each) return Value::tuple(std::move(items));
  std::vector<Value> out;
  out.reserve(items.size());
  size_t before = errorCount();
  for (auto& item : items) {
    // The item goes on a stack for AnonSymbol to read, so a splat within sp.each sees its own
    // items and the outer one is back after the pop. The pop comes before the early return, which
    // keeps the stack balanced.
    splatItems_.push_back(std::move(item));
    out.push_back(eval(*sp.each));
    splatItems_.pop_back();
    if (errorCount() != before) return Value::unknown();
  }
  return Value::tuple(std::move(out));
}

}  // namespace hcl
