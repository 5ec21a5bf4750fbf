/*
 * Runs CheckServerName over two tables, one of names it must accept and one of names it must
 * refuse. Both go through check, which turns the status into a string, so a failed expectation
 * shows the full message. Since refusals are compared word for word, they also fix which rule
 * rejects a name when several could.
 */
#include "connstr/server_name.h"

#include <gtest/gtest.h>

#include <string>

namespace connstr {
namespace {

std::string check(const std::string& fqdn) {
  auto st = CheckServerName(fqdn);
  return st.ok() ? "ok" : st.error().text();
}

TEST(CheckServerName, TakesTheNamesThatLeadWhereTheyRead) {
  // Some rows pass for a reason the name does not show. "db01, 1433" has the field " 1433", which
  // the space keeps from being an integer, so it counts as an instance; "tcp:db01,1433" is
  // computer "tcp", instance "db01" and port 1433. "db01,,1433" has two fields because a run of
  // separators is one cut, and "+1433" and "01433" both read as 1433. The last row is the longest
  // label allowed.
  const std::string names[] = {"db01",
                               "db01:1433",
                               "db01,1433",
                               R"(db01\1433)",
                               R"(db01\SQL2019)",
                               "db01,SQL2019",
                               R"(db01\SQL2019,1433)",
                               "db01:SQL2019:1433",
                               "db01,+1433",
                               "db01, 1433",
                               "tcp:db01,1433",
                               "db01,01433",
                               "db01,65535",
                               "db01,1",
                               "localhost",
                               "127.0.0.1",
                               "127.0.0.1,51621",
                               "0.0.0.0",
                               "255.255.255.255",
                               "db01.corp.example",
                               "db01.corp.example.",
                               "sql_01",
                               "s\u00e9rveur\\\u00c9T\u00c9",
                               "a-b",
                               "x1",
                               "db01,,1433",
                               R"(db01\)",
                               "db01\\a}b",
                               std::string(63, 'a')};
  for (const std::string& name : names) EXPECT_EQ(check(name), "ok") << name;
}

// "1.2.3.4." fails both ways: ipv4 meets an empty fifth part, and hostName rejects digits and dots
// alone. "." is empty once hostName has dropped the trailing dot.
TEST(CheckServerName, RefusesNamesThatWouldConnectSomewhereElse) {
  struct Case {
    std::string fqdn;
    // The whole message, with the quoting of base::quote: a backslash is doubled and the byte 0x1B
    // is spelled out as \x1b.
    std::string want;
  } cases[] = {
      // No computer part: the splitting would take the next part as the host.
      {",1433", R"(server name ",1433": no computer name before ",")"},
      {"::1", R"(server name "::1": no computer name before ":")"},
      {"::1,1", R"(server name "::1,1": no computer name before ":")"},
      {R"(\db01\)", R"(server name "\\db01\\": no computer name before "\\")"},
      {"", R"(server name "": no computer name)"},
      // A computer part that is neither a host name nor an address.
      {"[::1]:p", R"(server name "[::1]:p": "[" is not a host name or an IPv4 address)"},
      {"1433", R"(server name "1433": "1433" is not a host name or an IPv4 address)"},
      {"10.1", R"(server name "10.1": "10.1" is not a host name or an IPv4 address)"},
      {"256.0.0.1", R"(server name "256.0.0.1": "256.0.0.1" is not a host name or an IPv4 address)"},
      {"010.0.0.1", R"(server name "010.0.0.1": "010.0.0.1" is not a host name or an IPv4 address)"},
      {"1.2.3.4.", R"(server name "1.2.3.4.": "1.2.3.4." is not a host name or an IPv4 address)"},
      {"db01 ", R"(server name "db01 ": "db01 " is not a host name or an IPv4 address)"},
      {"-h", R"(server name "-h": "-h" is not a host name or an IPv4 address)"},
      {"db-", R"(server name "db-": "db-" is not a host name or an IPv4 address)"},
      {"db..01", R"(server name "db..01": "db..01" is not a host name or an IPv4 address)"},
      {".", R"(server name ".": "." is not a host name or an IPv4 address)"},
      {"(local)", R"x(server name "(local)": "(local)" is not a host name or an IPv4 address)x"},
      {"db\x1b[2J", R"(server name "db\x1b[2J": "db\x1b[2J" is not a host name or an IPv4 address)"},
      {"db\xff", R"(server name "db\xff": "db\xff" is not a host name or an IPv4 address)"},
      {std::string(64, 'a'), "server name \"" + std::string(64, 'a') + "\": \"" + std::string(64, 'a') +
                                 "\" is not a host name or an IPv4 address"},
      // Ports outside 1-65535, wherever the port stands.
      {"db01,0", R"(server name "db01,0": invalid port "0": want 1 to 65535)"},
      {"db01,-1", R"(server name "db01,-1": invalid port "-1": want 1 to 65535)"},
      {"db01:65536", R"(server name "db01:65536": invalid port "65536": want 1 to 65535)"},
      {"127.0.0.1,99999999999999999999",
       R"(server name "127.0.0.1,99999999999999999999": invalid port "99999999999999999999": want 1 to 65535)"},
      {R"(db01\SQL2019,abc)", R"(server name "db01\\SQL2019,abc": invalid port "abc": want 1 to 65535)"},
      {R"(db01\SQL2019,0)", R"(server name "db01\\SQL2019,0": invalid port "0": want 1 to 65535)"},
      // Two numbers: the second would be the port and the first the instance.
      {"127.0.0.1,51621,5",
       R"(server name "127.0.0.1,51621,5": the instance "51621" is a number; the port comes once, last)"},
      {R"(db01\a\b\c)", R"x(server name "db01\\a\\b\\c": more than three parts (computer, instance, port))x"},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.fqdn), c.want) << c.fqdn;
}

}  // namespace
}  // namespace connstr
