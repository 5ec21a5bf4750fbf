#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// printf-style filling of log formats. Verbs: %s and %v (text as is, a list
// as "[a b]", an error's text, an integer in decimal for %v), %+v (as %v),
// %d (integer in decimal), %q (text quoted as base::quote() does, a list of quoted
// texts), %t (a truth value), %% (one percent sign). A verb that does not fit
// its value writes "%!d(string=abc)", a missing value "%!d(MISSING)", values
// left over "%!(EXTRA string=abc, int=2)".
namespace logging {

// One value to fill into a format. It refers to the caller's data and lives
// only for the call that fills the format.
class Arg {
 public:
  enum class Kind { Text, Signed, Unsigned, Bool, List, Error };

  Arg(std::string_view s) : kind_(Kind::Text), text_(s) {}                  // NOLINT
  Arg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}              // NOLINT
  Arg(const std::string& s) : kind_(Kind::Text), text_(s) {}                // NOLINT
  Arg(const base::Error& e) : kind_(Kind::Error), error_(&e) {}             // NOLINT
  Arg(const std::vector<std::string>& l) : kind_(Kind::List), list_(&l) {}  // NOLINT
  Arg(bool b) : kind_(Kind::Bool), bool_(b) {}                              // NOLINT
  template <std::signed_integral I>
  Arg(I v) : kind_(Kind::Signed), signed_(v) {}  // NOLINT
  template <std::unsigned_integral I>
  requires(!std::same_as<I, bool>) Arg(I v) : kind_(Kind::Unsigned), unsigned_(v) {}  // NOLINT

  // Appends the value as `verb` writes it; false when the verb does not fit.
  bool append(std::string& out, char verb) const;
  // "string=abc", "int=2": the value as a misfit marker shows it.
  std::string describe() const;

 private:
  Kind kind_;
  std::string_view text_;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  bool bool_ = false;
  const std::vector<std::string>* list_ = nullptr;
  const base::Error* error_ = nullptr;
};

// Fills `format` with `args` in order.
std::string formatArgs(std::string_view format, std::span<const Arg> args);

template <typename... A>
std::string format(std::string_view fmt, const A&... args) {
  const std::array<Arg, sizeof...(A)> list{Arg(args)...};
  return formatArgs(fmt, list);
}

}  // namespace logging
