/*
 * Builds error texts from system error codes, keeping the code and the operation beside the text
 * for callers that branch on them.
 */
#include "base/error.h"

#include <cctype>

namespace base {
inline namespace tarnwick {

std::string reasonText(std::error_code code) {
  std::string msg = code.message();
  // The cast matters: tolower is undefined for negative values.
  if (!msg.empty()) msg[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(msg[0])));
  while (!msg.empty() && msg.back() == '.') msg.pop_back();
  return msg;
}

Error systemError(std::string_view op, std::string_view path, std::error_code code) {
  std::string msg(op);
  msg += ' ';
  msg += path;
  msg += ": ";
  msg += reasonText(code);
  return Error(std::move(msg), code).withOperation(op);
}

}  // namespace tarnwick
}  // namespace base
