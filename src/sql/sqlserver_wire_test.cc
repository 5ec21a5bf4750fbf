// The SQL Server client over a real TDS connection to the test server in
// tests/tds (SQL logins; the integrated login is covered by the dbprobe
// end-to-end test, which needs a Kerberos realm).
#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sql/db.h"
#include "testsupport/testsupport.h"

namespace sql {
namespace {

using namespace std::chrono_literals;

class TestServer {
 public:
  TestServer(const testsupport::TempDir& dir, std::vector<std::string> options) : log_(dir.path("server.log")) {
    std::vector<std::string> args = {
        std::string(TW_SOURCE_DIR) + "/tests/tds/tds_server.py", "--port", "0", "--lifetime", "60", "--log", log_};
    args.insert(args.end(), options.begin(), options.end());
    child_ = std::make_unique<testsupport::Child>("/usr/bin/python3", args, dir.path());
    if (child_->waitForOutput("\n", 20s)) {
      std::istringstream in(child_->out());
      std::string word;
      in >> word >> port_;
    }
  }
  ~TestServer() {
    child_->signal(SIGTERM);
    (void)child_->wait(10s);
  }
  int port() const { return port_; }
  // The server's log lines that start with `prefix`, joined.
  std::string logLines(const std::string& prefix) const {
    std::ifstream in(log_);
    std::string line, out;
    while (std::getline(in, line)) {
      if (line.rfind(prefix, 0) == 0) out += line + "\n";
    }
    return out;
  }

 private:
  std::string log_;
  std::unique_ptr<testsupport::Child> child_;
  int port_ = 0;
};

constexpr std::string_view kSession =
    "\n\t\tSELECT\tc.auth_scheme, s.client_version, s.client_interface_name, c.encrypt_option"
    "\n\t\tFROM\tsys.dm_exec_sessions s"
    "\n\t\tJOIN\tsys.dm_exec_connections c ON c.session_id = s.session_id"
    "\n\t\tWHERE \ts.session_id = @@SPID;\n\t";

// Both queries through the interface, as one text.
std::string probe(const std::string& url) {
  auto db = Open("sqlserver", url);
  if (!db.ok()) return "open: " + db.error().text();
  std::string name;
  if (auto st = (*db)->queryRow("SELECT @@SERVERNAME").scan({&name}); !st.ok()) return "first: " + st.error().text();
  std::string auth, iface, enc;
  int64_t version = 0;
  if (auto st = (*db)->queryRow(kSession).scan({&auth, &version, &iface, &enc}); !st.ok()) {
    return name + " second: " + st.error().text();
  }
  (*db)->close();
  return name + " " + auth + "|" + std::to_string(version) + "|" + iface + "|" + enc;
}

TEST(SQLServerWire, SQLLogins) {
  struct Case {
    std::vector<std::string> serverOptions;
    std::string urlTail;  // after "sqlserver://" up to the host
    std::string query;    // after the port
    std::string want;
    std::string wantLog;  // the server's "login" and "prelogin" lines
  } cases[] = {
      {{"--password", "s;cr{t=1"},
       "probe:s%3Bcr%7Bt%3D1@",
       "?app+name=wire+test&database=Sales+Data",
       "TESTSRV\\SQL2022 SQL|7||FALSE",
       "prelogin encryption=0\nlogin user='probe' app='wire test' library='' database='Sales Data' "
       "server='127.0.0.1' integrated=False\n"},
      // The password must not show in the error text.
      {{"--password", "right"},
       "probe:wrong-secret@",
       "",
       "first: 42000: [FreeTDS][SQL Server]Login failed for user 'probe'. (18456); 08001: [FreeTDS][SQL "
       "Server]Unable to connect to data source",
       "prelogin encryption=0\nlogin user='probe' app='' library='' database='' server='127.0.0.1' "
       "integrated=False\n"},
      // The test server cannot encrypt, so a required encryption fails before the login.
      {{},
       "probe:@",
       "?encrypt=true",
       "first: 08001: [FreeTDS][SQL Server]Unable to connect to data source; 01000: [FreeTDS][SQL "
       "Server]Adaptive Server connection failed (20002)",
       "prelogin encryption=1\n"},
      {{},
       "probe:@",
       "?encrypt=disable&connect+timeout=10",
       "TESTSRV\\SQL2022 SQL|7||FALSE",
       "prelogin encryption=2\nlogin user='probe' app='' library='' database='' server='127.0.0.1' "
       "integrated=False\n"},
      {{"--servername", "ΣRV\\ünï"},
       "probe:@",
       "?ENCRYPT=false",
       "ΣRV\\ünï SQL|7||FALSE",
       "prelogin encryption=0\nlogin user='probe' app='' library='' database='' server='127.0.0.1' "
       "integrated=False\n"},
      // Text outside ASCII goes to the driver in the wide connection string.
      {{},
       "probe:@",
       "?app+name=s%C3%A9rveur+%C3%89T%C3%89",
       "TESTSRV\\SQL2022 SQL|7||FALSE",
       "prelogin encryption=0\nlogin user='probe' app='s\u00e9rveur \u00c9T\u00c9' library='' database='' "
       "server='127.0.0.1' integrated=False\n"},
      {{"--null", "client_version"},
       "probe:@",
       "",
       "TESTSRV\\SQL2022 second: column 1 (\"client_version\") is NULL and cannot be read into a 64-bit integer",
       "prelogin encryption=0\nlogin user='probe' app='' library='' database='' server='127.0.0.1' "
       "integrated=False\n"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    TestServer server(dir, c.serverOptions);
    ASSERT_NE(server.port(), 0) << "the test server did not start";
    std::string url = "sqlserver://" + c.urlTail + "127.0.0.1:" + std::to_string(server.port()) + c.query;
    EXPECT_EQ(probe(url), c.want) << url;
    EXPECT_EQ(server.logLines("prelogin") + server.logLines("login"), c.wantLog) << url;
  }
}

// What a probe run in a child process gave, waited for at most `limit`.
struct Bounded {
  bool ended = false;  // false: still running when the wait ran out (then killed)
  std::string text;    // the probe's text, or "no network namespace: ..." from the child
};

// Runs probe(url) in a forked child, inside a private network namespace
// (only a loopback that is down) when `privateNetwork` is set.
Bounded probeInChild(const std::string& url, bool privateNetwork, std::chrono::seconds limit) {
  int fds[2];
  if (pipe(fds) != 0) return {true, "pipe failed"};
  const pid_t pid = fork();
  if (pid < 0) return {true, "fork failed"};
  if (pid == 0) {
    close(fds[0]);
    std::string text;
    // As root a new namespace needs nothing more; otherwise a user namespace
    // of our own gives the right to make one.
    if (privateNetwork && unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
      text = "no network namespace: " + std::string(std::strerror(errno));
    } else {
      text = probe(url);
    }
    size_t off = 0;
    while (off < text.size()) {
      ssize_t n = write(fds[1], text.data() + off, text.size() - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  Bounded out;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.ended = true;
      break;
    }
    out.text.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (!out.ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

// A server that takes the connection and then fails the client: each run
// must end within its time-out (2 s here) with the client's message.
TEST(SQLServerWire, EndsWhenTheServerDoesNotAnswer) {
  struct Case {
    std::string title;
    std::vector<std::string> serverOptions;
    std::string want;
    std::string wantLog;
  } cases[] = {
      {"accepts and never answers",
       {"--silent"},
       "first: HYT00: [FreeTDS][SQL Server]Timeout expired; 08001: [FreeTDS][SQL Server]Unable to connect to "
       "data source",
       "silent: ignored packet type 18\n"},
      {"drops the connection after PRELOGIN",
       {"--drop-after-prelogin"},
       "first: 08001: [FreeTDS][SQL Server]Unable to connect to data source; 01000: [FreeTDS][SQL Server]Adaptive "
       "Server connection failed (20002)",
       "prelogin encryption=0\n"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    TestServer server(dir, c.serverOptions);
    ASSERT_NE(server.port(), 0) << "the test server did not start";
    const std::string url = "sqlserver://probe:@127.0.0.1:" + std::to_string(server.port()) + "?connect+timeout=2";
    Bounded got = probeInChild(url, false, 30s);
    EXPECT_TRUE(got.ended) << c.title << ": still waiting after 30 s";
    EXPECT_EQ(got.text, c.want) << c.title;
    EXPECT_EQ(server.logLines("silent") + server.logLines("prelogin"), c.wantLog) << c.title;
  }
}

// Without a route to the server the routing table answers at once; the
// client does not wait for its time-out (none is named here, so the default
// of 15 s would apply, and the bounded wait is shorter than that).
TEST(SQLServerWire, EndsAtOnceWithoutARoute) {
  Bounded got = probeInChild("sqlserver://probe:@127.0.0.1:1433", true, 10s);
  if (got.text.rfind("no network namespace: ", 0) == 0) {
    GTEST_SKIP() << "a private network namespace cannot be made here (" << got.text << ")";
  }
  EXPECT_TRUE(got.ended) << "still waiting after 10 s";
  EXPECT_EQ(got.text, "first: connect 127.0.0.1:1433: network is unreachable");
}

}  // namespace
}  // namespace sql
