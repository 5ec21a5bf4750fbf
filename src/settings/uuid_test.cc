#include "settings/uuid.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

TEST(ParseUUID, FormsAndErrors) {
  struct Case {
    std::string text;
    std::string want;  // the written form, or the error text
  };
  const std::string canon = "3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b";
  const Case cases[] = {
      {"3f2b8c4e5a6d4e7f8a9b0c1d2e3f4a5b", canon},
      {"3F2B8C4E-5A6D-4E7F-8A9B-0C1D2E3F4A5B", canon},
      {"{3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b}", canon},
      {"urn:uuid:3f2b8c4e5a6d4e7f8a9b0c1d2e3f4a5b", canon},
      {"urn:uuid:3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b", canon},
      {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
      {"", "uuid: incorrect UUID length: "},
      {"3f2b8c4e-5a6d", "uuid: incorrect UUID length: 3f2b8c4e-5a6d"},
      {std::string(100000, 'a'),
       "uuid: incorrect UUID length: " + std::string(40, 'a') + "\xE2\x80\xA6 (100000 characters)"},
      {"3f2b8c4e_5a6d-4e7f-8a9b-0c1d2e3f4a5b", "uuid: incorrect UUID format 3f2b8c4e_5a6d-4e7f-8a9b-0c1d2e3f4a5b"},
      {"(3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b)", "uuid: incorrect UUID format (3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b)"},
      {"{3f2b8c4e-5a6d-4e7f_8a9b-0c1d2e3f4a5b}", "uuid: incorrect UUID format 3f2b8c4e-5a6d-4e7f_8a9b-0c1d2e3f4a5b"},
      {"URN:UUID:3f2b8c4e5a6d4e7f8a9b0c1d2e3f4a5b",
       "uuid: incorrect UUID format: URN:UUID:3f2b8c4e5a6d4e7f8a9b0c1d2e3f4a5b"},
      {"urn:uuid:3f2b8c4e+5a6d-4e7f-8a9b-0c1d2e3f4a5b",
       "uuid: incorrect UUID format 3f2b8c4e+5a6d-4e7f-8a9b-0c1d2e3f4a5b"},
      {"3f2b8c4g5a6d4e7f8a9b0c1d2e3f4a5b", "hex: invalid byte: U+0067 'g'"},
      {"3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5 ", "hex: invalid byte: U+0020 ' '"},
      {std::string("\x01") + "f2b8c4e5a6d4e7f8a9b0c1d2e3f4a5b", "hex: invalid byte: U+0001"},
  };
  for (const auto& c : cases) {
    auto got = ParseUUID(c.text);
    EXPECT_EQ(got.ok() ? got->String() : got.error().text(), c.want) << c.text;
  }
}

}  // namespace
}  // namespace settings
