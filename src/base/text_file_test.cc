/*
 * Runs requireUtf8Text over a table of byte strings and compares the complete error text, so a
 * change of wording fails here too.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(RequireUtf8Text, RefusesUtf16AndNulBytes) {
  struct Case {
    std::string data;
    std::string want;  // "ok" or the error's text
  };
  const std::string tail = "; save it as UTF-8";
  // Explicit lengths keep the embedded NULs, where a plain C string would end. The byte-order-mark
  // cases hold NULs as well, which pins that the mark is looked for first.
  const Case cases[] = {
      {"", "ok"},
      {"a,b,c\n", "ok"},
      {"\xEF\xBB\xBF"
       "a,b\n",
       "ok"},
      {"caf\xC3\xA9\n", "ok"},
      {std::string("\xFF\xFE"
                   "a\0,\0",
                   6),
       "f.csv is not UTF-8 text: it starts with a UTF-16 byte-order mark" + tail},
      {std::string("\xFE\xFF\0a", 4), "f.csv is not UTF-8 text: it starts with a UTF-16 byte-order mark" + tail},
      {std::string("a\0,\0", 4), "f.csv is not UTF-8 text: byte 2 is a NUL byte, as in UTF-16 text" + tail},
      {std::string("\0{", 2), "f.csv is not UTF-8 text: byte 1 is a NUL byte, as in UTF-16 text" + tail},
  };
  for (const auto& c : cases) {
    auto st = requireUtf8Text("f.csv", c.data);
    EXPECT_EQ(st.ok() ? std::string("ok") : st.error().text(), c.want) << c.data;
  }
}

}  // namespace
}  // namespace base
