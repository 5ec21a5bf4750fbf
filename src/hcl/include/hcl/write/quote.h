#pragma once

#include <string>
#include <string_view>

namespace hcl::write {

// The text a string value stands for once written: every byte that is not
// part of valid UTF-8 becomes U+FFFD, then the whole is brought to NFC.
// A reader that takes the written file back gets exactly this text.
std::string normalText(std::string_view s);

// Appends `s` as a quoted HCL string: normalText, then escaped so that the
// native syntax reads it back (backslash, quote, line breaks, tab, template
// introducers and every non-printable character).
void appendQuoted(std::string& out, std::string_view s);

std::string quotedString(std::string_view s);

}  // namespace hcl::write
