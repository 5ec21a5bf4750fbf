/*
 * Joins a program name and the build's version text into one printable line.
 */
#include "version/version.h"

#include "version_text.h"

namespace version {

std::string_view text() { return TW_VERSION_TEXT; }

std::string line(std::string_view program) {
  std::string out(program);
  out += ' ';
  out += text();
  out += '\n';
  return out;
}

}  // namespace version
