#pragma once

#include <string>
#include <string_view>

// The ODBC wide calls take UTF-16 on every system (SQLWCHAR is 16 bits wide
// on Windows and under unixODBC); the rest of the program speaks UTF-8.
namespace sql {

// Bytes that are not UTF-8 become U+FFFD.
std::u16string toUTF16(std::string_view utf8);

// A lone surrogate becomes U+FFFD.
std::string fromUTF16(std::u16string_view utf16);

}  // namespace sql
