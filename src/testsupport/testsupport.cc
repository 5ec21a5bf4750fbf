/*
 * Masks clock times in log text, which differ between runs, and reads whole files for comparison.
 */
#include "testsupport/testsupport.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace testsupport {

std::string maskClock(std::string text) {
  // Static, so the pattern is compiled once.
  static const std::regex clock(R"(\[\d\d:\d\d:\d\d\])");
  return std::regex_replace(text, clock, "[TT:TT:TT]");
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
