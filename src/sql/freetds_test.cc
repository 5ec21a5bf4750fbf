#include "sql/freetds.h"

#include <gtest/gtest.h>

#include "sql/url.h"

namespace sql {
namespace {

// The whole path from a URL to the ODBC connection string, or the whole
// message of the refusal.
std::string connectStringFor(std::string_view url) {
  auto u = parseURL(url);
  if (!u.ok()) return "refused: " + u.error().text();
  auto cs = freeTDSConnectString(*u, "FreeTDS");
  if (!cs.ok()) return "refused: " + cs.error().text();
  return *cs + " timeout=" + std::to_string(loginTimeout(*u));
}

TEST(FreeTDSConnectString, BuildsFromURL) {
  const std::string head = "DRIVER={FreeTDS};";
  const std::string fixed = "TDS_Version=7.4;ClientCharset=UTF-8;";
  struct Case {
    std::string url;
    std::string want;
  } cases[] = {
      {"sqlserver://db01?app+name=dbprobe.exe",
       head + "SERVER={db01};PORT=1433;" + fixed +
           "Encryption=request;APP={dbprobe.exe};Trusted_Connection=Yes; timeout=15"},
      // With a port the port wins over the instance.
      {"sqlserver://db01:1433/SQL2019?app+name=dbprobe.exe",
       head + "SERVER={db01};PORT=1433;" + fixed +
           "Encryption=request;APP={dbprobe.exe};Trusted_Connection=Yes; timeout=15"},
      {"sqlserver://db01/SQL%202019",
       head + "SERVER={db01\\SQL 2019};" + fixed + "Encryption=request;Trusted_Connection=Yes; timeout=15"},
      {"sqlserver://%5B::1%5D:1500",
       head + "SERVER={[::1]};PORT=1500;" + fixed + "Encryption=request;Trusted_Connection=Yes; timeout=15"},
      {"sqlserver://[::1]:1500",
       head + "SERVER={::1};PORT=1500;" + fixed + "Encryption=request;Trusted_Connection=Yes; timeout=15"},
      {"SQLServer://db01:1433?app+name=dbprobe.exe&connect+timeout=30&database=Sales+Data&dial+timeout=5&encrypt=true",
       head + "SERVER={db01};PORT=1433;" + fixed +
           "Encryption=require;APP={dbprobe.exe};DATABASE={Sales Data};Trusted_Connection=Yes; timeout=30"},
      {"sqlserver://db01?Dial%20Timeout=7&ENCRYPT=False",
       head + "SERVER={db01};PORT=1433;" + fixed + "Encryption=request;Trusted_Connection=Yes; timeout=7"},
      // No time-out named, or none above 0: the default bounds the login.
      {"sqlserver://db01?connect+timeout=0&dial+timeout=0",
       head + "SERVER={db01};PORT=1433;" + fixed + "Encryption=request;Trusted_Connection=Yes; timeout=15"},
      {"sqlserver://db01?connect+timeout=0&dial+timeout=4",
       head + "SERVER={db01};PORT=1433;" + fixed + "Encryption=request;Trusted_Connection=Yes; timeout=4"},
      {"sqlserver://db01?encrypt=disable&app+name=a%26b%3Dc%3Bd",
       head + "SERVER={db01};PORT=1433;" + fixed + "Encryption=off;APP={a&b=c;d};Trusted_Connection=Yes; timeout=15"},
      // A login: user and password decoded, the password may be empty.
      {"sqlserver://reader:@db01:1433?app+name=probe+tool",
       head + "SERVER={db01};PORT=1433;" + fixed +
           "Encryption=request;APP={probe tool};UID={reader};PWD={}; timeout=15"},
      {"sqlserver://dom%5Cuser:p%40ss%3Aw%2Frd;x=1@db01",
       head + "SERVER={db01};PORT=1433;" + fixed +
           "Encryption=request;UID={dom\\user};PWD={p@ss:w/rd;x=1}; timeout=15"},
      {"sqlserver://db01?&&database=x&", head + "SERVER={db01};PORT=1433;" + fixed +
                                             "Encryption=request;DATABASE={x};Trusted_Connection=Yes; timeout=15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(connectStringFor(c.url), c.want) << c.url;
  }
}

TEST(FreeTDSConnectString, RefusesWhatItCannotUse) {
  struct Case {
    std::string url;
    std::string want;
  } cases[] = {
      {"", "refused: not a URL: the connection string has no scheme"},
      {"invalid driver: MSSQL", "refused: not a URL: the connection string has no scheme"},
      {"Driver={x};Server=tcp:db01,1433;PWD=secret", "refused: not a URL: the connection string has no scheme"},
      {"mssql://db01", "refused: unsupported scheme \"mssql\": want sqlserver"},
      {"sqlserver:db01", "refused: missing \"//\" after \"sqlserver:\""},
      {"sqlserver://db01#x", "refused: the connection string has a fragment (\"#\")"},
      {"sqlserver://", "refused: missing host"},
      {"sqlserver://:1433", "refused: missing host"},
      {"sqlserver://db01:-1?app+name=dbprobe.exe", "refused: invalid port \"-1\": want 1 to 65535"},
      {"sqlserver://db01:65536", "refused: invalid port \"65536\": want 1 to 65535"},
      {"sqlserver://db01:", "refused: invalid port \"\": want 1 to 65535"},
      {"sqlserver://[::1", "refused: missing \"]\" after the host"},
      {"sqlserver://db%2", "refused: invalid percent escape in the host"},
      {"sqlserver://db01/SQL%zz", "refused: invalid percent escape in the instance"},
      {"sqlserver://:secret@db01", "refused: the user information has no user name"},
      {"sqlserver://u:se%cret@db01", "refused: invalid percent escape in the password"},
      {"sqlserver://db01?encrypt=yes",
       "refused: invalid \"encrypt\" value \"yes\": want true, false, strict or disable"},
      {"sqlserver://db01?encrypt=+Yes",
       "refused: invalid \"encrypt\" value \" Yes\": want true, false, strict or disable"},
      {"sqlserver://db01?encrypt=strict",
       "refused: encrypt=strict cannot be honoured: the FreeTDS driver has no strict encryption"},
      {"sqlserver://db01?dial+timeout=-5", "refused: invalid \"dial timeout\" value \"-5\": want whole seconds"},
      {"sqlserver://db01?connect+timeout=abc",
       "refused: invalid \"connect timeout\" value \"abc\": want whole seconds"},
      {"sqlserver://db01?database=a&Database=b", "refused: parameter \"database\" given twice"},
      {"sqlserver://db01?TrustServerCertificate=true", "refused: unknown parameter \"TrustServerCertificate\""},
      {"sqlserver://db01?app+name=%zz", "refused: invalid percent escape in the \"app name\" value"},
      // The driver cannot take a "}" inside a value, nor control bytes.
      {"sqlserver://u:pa%7Dss@db01", "refused: the password holds \"}\", which the FreeTDS driver cannot take"},
      {"sqlserver://db01?database=a%7Db",
       "refused: the \"database\" value holds \"}\", which the FreeTDS driver cannot take"},
      {"sqlserver://db01/a%00b", "refused: the instance holds a control character"},
      {"sqlserver://u%0A:x@db01", "refused: the user name holds a control character"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(connectStringFor(c.url), c.want) << c.url;
  }
}

TEST(FreeTDSConnectString, RefusesBadDriverName) {
  auto u = parseURL("sqlserver://db01");
  ASSERT_TRUE(u.ok());
  auto cs = freeTDSConnectString(*u, "Free}TDS");
  ASSERT_FALSE(cs.ok());
  EXPECT_EQ(cs.error().text(), "the ODBC driver name holds \"}\", which the FreeTDS driver cannot take");
}

}  // namespace
}  // namespace sql
