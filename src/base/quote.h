#pragma once

#include <string>
#include <string_view>

namespace base {
inline namespace tarnwick {

// What quote() writes as an escape besides a double quote and a backslash.
enum class Escape {
  Unprintable,  // every character that is not printable, as described below
  Nothing,      // nothing more: every other byte as it is (the HCL library's
                // diagnostics name things this way; their readers escape later)
};

// `s` in double quotes, as logs and messages show names and values: with a backslash before every double quote and
// backslash, \a \b \f \n \r \t \v for those controls, \xHH for other ASCII
// controls, DEL and bytes that are not UTF-8, and \uHHHH or \UHHHHHHHH for
// other characters that are not printable. Printable are the letters,
// marks, numbers, punctuation and symbols of Unicode and the blank U+0020.
// With Escape::Nothing only the double quotes and backslashes get one.
std::string quote(std::string_view s, Escape escape = Escape::Unprintable);

// Appends `s` to `out` with its control characters escaped as quote()
// escapes them and nothing else changed, so that text from files cannot
// steer a terminal: C0 controls and DEL (\n, \t, \x1b...), C1 controls
// U+0080..U+009F (\u009b...) and a stray byte 0x80..0x9F outside any UTF-8
// sequence (\x9b). Backslashes, quotes, other stray bytes and every
// printable or invisible character stay as they are, so a text without
// controls is appended unchanged. With Controls::KeepLines a line feed and a
// tab stay as they are too (a message whose line breaks are meant).
enum class Controls { EscapeAll, KeepLines };
void appendControlsEscaped(std::string& out, std::string_view s, Controls keep = Controls::EscapeAll);

// Appends `s` as a JSON string: in double quotes, with \" \\ \n \r \t and
// \u00HH for the other C0 controls (and for DEL with JsonDel::Escape); every
// other byte as it is.
enum class JsonDel { Keep, Escape };
void appendJsonString(std::string& out, std::string_view s, JsonDel del = JsonDel::Keep);

// Whether `cp` is printable in the sense above.
bool isPrintable(char32_t cp);

}  // namespace tarnwick
}  // namespace base
