/*
 * Looks names up through nested scopes, from the inner one outwards along the `parent` pointers.
 * The lookups and listings share three templates that take a pointer to the map member, so
 * variables and functions follow the same scoping.
 */
#include "hcl/eval/context.h"

#include <set>

namespace hcl {

namespace {

template <typename T>
const T* find(const EvalContext* scope, std::map<std::string, T> EvalContext::*names, std::string_view name) {
  const std::string key(name);
  for (; scope; scope = scope->parent) {
    auto it = (scope->*names).find(key);
    if (it != (scope->*names).end()) return &it->second;
  }
  return nullptr;
}

// The set merges the scopes, so a shadowed name is listed once, and the names come out sorted.
template <typename T>
std::vector<std::string> namesOf(const EvalContext* scope, std::map<std::string, T> EvalContext::*names) {
  std::set<std::string> out;
  for (; scope; scope = scope->parent)
    for (const auto& entry : scope->*names) out.insert(entry.first);
  return {out.begin(), out.end()};
}

template <typename T>
bool any(const EvalContext* scope, std::map<std::string, T> EvalContext::*names) {
  for (; scope; scope = scope->parent)
    if (!(scope->*names).empty()) return true;
  return false;
}

}  // namespace

// The child keeps a plain pointer to this scope, which must therefore outlive it and stay where it
// is.
EvalContext EvalContext::child() const {
  EvalContext c;
  c.parent = this;
  return c;
}

const Value* EvalContext::variable(std::string_view name) const { return find(this, &EvalContext::variables, name); }

const Function* EvalContext::function(std::string_view name) const { return find(this, &EvalContext::functions, name); }

bool EvalContext::hasVariables() const { return any(this, &EvalContext::variables); }
bool EvalContext::hasFunctions() const { return any(this, &EvalContext::functions); }

std::vector<std::string> EvalContext::variableNames() const { return namesOf(this, &EvalContext::variables); }
std::vector<std::string> EvalContext::functionNames() const { return namesOf(this, &EvalContext::functions); }

}  // namespace hcl
