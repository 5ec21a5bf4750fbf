/*
 * Routes single characters and blocks alike through writeAll, and reads back the reason a failed
 * one kept.
 */
#include "platform/console.h"

namespace platform {

DirectBuf::int_type DirectBuf::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  return writeAll(&c, 1) ? ch : traits_type::eof();
}

std::streamsize DirectBuf::xsputn(const char* s, std::streamsize n) {
  // Counts 0 on failure, even if part of the text went out.
  return writeAll(s, static_cast<size_t>(n)) ? n : 0;
}

std::error_code lastWriteError(const std::ostream& out) {
  const auto* buf = dynamic_cast<const ReasonBuf*>(out.rdbuf());
  return buf ? buf->lastError() : std::error_code();
}

}  // namespace platform
