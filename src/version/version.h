#pragma once

#include <string>
#include <string_view>

// The version of this build: the project version, and for a build from a
// git checkout what `git describe` said of it (see cmake/version_text.cmake).
namespace version {

// The version alone, such as "0.1.0" or "0.1.0+v0.1.0-3-gdd8d85e".
std::string_view text();

// What `PROGRAM -version` prints: the program's name, one blank, the
// version and a line feed.
std::string line(std::string_view program);

}  // namespace version
