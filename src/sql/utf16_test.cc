#include "sql/utf16.h"

#include <gtest/gtest.h>

#include "connstr/connection.h"
#include "sql/msodbc.h"
#include "sql/url.h"

namespace sql {
namespace {

TEST(UTF16, ConvertsBothWays) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
    std::string back;  // fromUTF16(utf16)
  } cases[] = {
      {"", u"", ""},
      {"db01", u"db01", "db01"},
      {"s\xc3\xa9rveur\\\xc3\x89T\xc3\x89",
       {u's', 0x00E9, u'r', u'v', u'e', u'u', u'r', u'\\', 0x00C9, u'T', 0x00C9},
       "s\xc3\xa9rveur\\\xc3\x89T\xc3\x89"},
      // Outside the basic plane: a surrogate pair.
      {"\xf0\x9f\x98\x80x", {0xD83D, 0xDE00, u'x'}, "\xf0\x9f\x98\x80x"},
      {"\xe2\x82\xac", {0x20AC}, "\xe2\x82\xac"},
      // Bytes that are not UTF-8 become U+FFFD.
      {"a\xff"
       "b",
       {u'a', 0xFFFD, u'b'},
       "a\xef\xbf\xbd"
       "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUTF16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(fromUTF16(c.utf16), c.back) << c.utf8;
  }
  // Lone surrogates, either half, at the end or inside.
  const std::u16string lone[] = {{u'a', 0xD800}, {0xDC00, u'a'}, {0xD83D, u'a'}};
  EXPECT_EQ(fromUTF16(lone[0]), "a\xef\xbf\xbd");
  EXPECT_EQ(fromUTF16(lone[1]),
            "\xef\xbf\xbd"
            "a");
  EXPECT_EQ(fromUTF16(lone[2]),
            "\xef\xbf\xbd"
            "a");
}

// A server name with accents goes from the command line's text through the
// URL and the driver's connection string into the wide form the driver
// manager takes, and comes back unchanged.
TEST(UTF16, NonASCIIServerNameSurvivesTheConnectionStringPath) {
  const std::string name = "s\xc3\xa9rveur\\\xc3\x89T\xc3\x89";
  const std::string url = connstr::NewConnection(name, "", "", "", "dbprobe.exe").String();
  ASSERT_EQ(url, "sqlserver://s%C3%A9rveur/%C3%89T%C3%89?app+name=dbprobe.exe");
  auto u = parseURL(url);
  ASSERT_TRUE(u.ok()) << u.error().text();
  auto cs = msODBCConnectString(*u, "ODBC Driver 17 for SQL Server");
  ASSERT_TRUE(cs.ok()) << cs.error().text();
  const std::string want = "Driver={ODBC Driver 17 for SQL Server};Server={" + name +
                           "};Encrypt=no;APP={dbprobe.exe};Trusted_Connection=Yes;";
  EXPECT_EQ(*cs, want);
  const std::u16string wide = toUTF16(*cs);
  const std::u16string wantServer = {u'S', u'e', u'r', u'v', u'e',  u'r',   u'=', u'{',   u's', 0x00E9, u'r',
                                     u'v', u'e', u'u', u'r', u'\\', 0x00C9, u'T', 0x00C9, u'}', u';'};
  EXPECT_NE(wide.find(wantServer), std::u16string::npos);
  EXPECT_EQ(wide.size(), want.size() - 3);  // each of the three accented letters is two bytes, one unit
  EXPECT_EQ(fromUTF16(wide), want);
}

}  // namespace
}  // namespace sql
