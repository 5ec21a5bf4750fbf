#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hcl/diagnostic.h"
#include "hcl/eval/evaluate.h"
#include "hcl/eval/value.h"
#include "hcl/limits.h"
#include "hcl/syntax/ast.h"

namespace hcl {

// One evaluation of an expression tree: the names in scope, the diagnostics
// found so far and the limits that keep hostile input bounded.
// The value of `e`, whose spans point into `src`; problems go to `diags`
// (the library's own callers gather them across many evaluations).
Value evaluate(const syntax::Expr& e, const Source& src, const EvalContext* ctx, Diagnostics& diags);

class Evaluator {
 public:
  // Limits: nesting depth (the call stack), evaluation steps and the bytes
  // of text that templates may build in all.
  static constexpr int kMaxDepth = limits::kMaxEvalDepth;
  static constexpr size_t kMaxSteps = limits::kMaxEvalSteps;
  static constexpr size_t kMaxTemplateBytes = limits::kMaxTemplateBytes;
  // One evaluation keeps at most this many diagnostics in a list; the rest
  // are only counted (hostile input could otherwise build one per step).
  static constexpr size_t kMaxDiagnostics = 1000;
  // Below that, templates may build at most this plus twice the source's
  // size, so that memory follows the file.
  static constexpr size_t kTemplateBytesBase = size_t{4} << 20;

  Evaluator(const Source& src, const EvalContext* ctx, Diagnostics& diags)
      : src_(src),
        ctx_(ctx),
        diags_(&diags),
        templateBytesLimit_(std::min(kMaxTemplateBytes, kTemplateBytesBase + 2 * src.bytes().size())) {}

  // Evaluates `e`, then reports a limit that stopped the evaluation.
  Value run(const syntax::Expr& e);

 private:
  using Expr = syntax::Expr;

  Value eval(const Expr& e);
  // A missing child (only in trees of failed parses) is an unknown value.
  Value eval(const Expr* e) { return e ? eval(*e) : Value::unknown(); }

  Value dispatch(const Expr& e);
  Value literal(const Expr& e);
  Value scopeTraversal(const Expr& e);
  Value call(const Expr& e);
  // Calls `fn`, named `name`, with arguments already evaluated: checks their
  // count, converts each to its parameter's type, then runs the function.
  // `spans` holds each argument's span; `closing` is the call's ")".
  Value apply(const Function& fn, std::string_view name, std::vector<Value> args, const std::vector<Span>& spans,
              Span closing, Span whole);
  Value conditional(const Expr& e);
  Value binaryChain(const Expr& e);
  Value unary(const Expr& e);
  Value tuple(const Expr& e);
  Value object(const Expr& e);
  // An object constructor's key as text, or an unknown value.
  Value objectKey(const Expr& key);
  Value forExpr(const Expr& e);
  Value splat(const Expr& e);

  // Templates.
  Value templ(const Expr& e);
  Value templateIf(const Expr& e);
  Value templateFor(const Expr& e);

  // Operators.
  Value binary(const Expr& e, const Value& lhs, const Value& rhs);

  // Attribute access and indexing; `at` is the step's span for diagnostics.
  Value traverse(Value v, const std::vector<syntax::Traverser>& steps, size_t from);
  Value getAttr(const Value& v, const std::string& name, Span at);
  Value index(const Value& collection, const Value& key, Span at);

  // The (key, value) pairs a 'for' visits, or false after a diagnostic; an
  // unknown collection gives true with `known` false.
  bool iterate(const Value& collection, const Expr& collectionExpr, std::vector<std::pair<Value, Value>>& items,
               bool& known);
  // Evaluates `e` with diagnostics kept aside in `out`.
  Value evalAside(const Expr& e, Diagnostics& out);

  void error(Span at, std::string summary, std::string detail);
  // Errors reported into the current list, kept or not.
  size_t errorCount() const { return diags_->size() + dropped_; }
  // Stops the evaluation with one diagnostic when a limit is reached.
  void exhausted(Span at, const char* detail);
  bool chargeTemplateBytes(size_t n, Span at);

  // Variables: the 'for' iteration names (innermost last), then the context.
  bool lookup(std::string_view name, Value& out) const;
  std::vector<std::string> visibleNames() const;
  struct Local {
    std::string name;
    Value value;
  };

  const Source& src_;
  const EvalContext* ctx_;
  Diagnostics* diags_;
  std::vector<Local> locals_;
  std::vector<Value> splatItems_;  // the current item of each enclosing splat
  int depth_ = 0;
  size_t steps_ = 0;
  size_t templateBytes_ = 0;
  size_t kept_ = 0;     // errors this evaluation kept in the current list
  size_t dropped_ = 0;  // and those it did not keep
  size_t templateBytesLimit_;
  bool stopped_ = false;
  std::optional<Diagnostic> stopNote_;  // why the evaluation stopped
};

// Spans of the parts of an expression that diagnostics point at.
Span bracketSpan(const syntax::Expr& index);  // "[key]" of an index expression
Span betweenSpan(Span a, Span b);

}  // namespace hcl
