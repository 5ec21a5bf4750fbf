#pragma once

#include <string>
#include <string_view>

namespace base {

// `s` in double quotes, as logs and messages show names and values: with a backslash before every double quote and
// backslash, \a \b \f \n \r \t \v for those controls, \xHH for other ASCII
// controls, DEL and bytes that are not UTF-8, and \uHHHH or \UHHHHHHHH for
// other characters that are not printable. Printable are the letters,
// marks, numbers, punctuation and symbols of Unicode and the blank U+0020.
std::string quote(std::string_view s);

// Whether `cp` is printable in the sense above.
bool isPrintable(char32_t cp);

}  // namespace base
