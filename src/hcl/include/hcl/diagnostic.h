#pragma once

// What a step found wrong: diagnostics with a summary, a detail and the range
// they point at, gathered in a list that every public step returns beside
// its result (Diagnosed<T>).
//
//   hcl::Diagnosed<hcl::Value> v = hcl::evaluate(expr, src);
//   for (const hcl::Diagnostic& d : v.diags) std::cerr << d.text() << "\n";

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/pos.h"

namespace hcl {

enum class Severity { Error, Warning };

struct Diagnostic {
  Severity severity = Severity::Error;
  std::string summary;
  std::string detail;
  std::optional<Range> subject;

  // "range: summary; detail", or "summary; detail" without a subject.
  std::string text() const;
};

// The findings of one step, returned beside its (partial) result.
class Diagnostics {
 public:
  void add(Diagnostic d) { list_.push_back(std::move(d)); }
  void append(const Diagnostics& other) { list_.insert(list_.end(), other.list_.begin(), other.list_.end()); }
  void error(std::optional<Range> subject, std::string summary, std::string detail) {
    add(Diagnostic{Severity::Error, std::move(summary), std::move(detail), std::move(subject)});
  }

  bool hasErrors() const;
  bool empty() const { return list_.empty(); }
  size_t size() const { return list_.size(); }
  const Diagnostic& operator[](size_t i) const { return list_[i]; }
  std::vector<Diagnostic>::const_iterator begin() const { return list_.begin(); }
  std::vector<Diagnostic>::const_iterator end() const { return list_.end(); }

  // The report: the first diagnostic's text, and ", and %d other
  // diagnostic(s)" when there are more.
  std::string text() const;

 private:
  std::vector<Diagnostic> list_;
};

// A result and the diagnostics found while making it: every public step
// that can find problems hands them back this way.
template <typename T>
struct Diagnosed {
  T value;
  Diagnostics diags;
};

// `name` in double quotes as diagnostics show a name: a backslash before
// every double quote and backslash, every other byte as it is.
std::string quotedName(std::string_view name);

}  // namespace hcl
