#include "testsupport/testsupport.h"

#include <regex>

namespace testsupport {

std::string maskClock(std::string text) {
  static const std::regex clock(R"(\[\d\d:\d\d:\d\d\])");
  return std::regex_replace(text, clock, "[TT:TT:TT]");
}

}  // namespace testsupport
