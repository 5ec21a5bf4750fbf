// Passwords never leave the store: with every password (and the custom
// connection string that may hold one) set to a unique canary text, no
// message, log line or written file of the exporter shows it, on success or
// on any failure; nor does the debug form of a connection or any error of
// the URL reader.
#include <gtest/gtest.h>

#include <sstream>

#include "connstr/connection.h"
#include "connstr/machine.h"
#include "export/run.h"
#include "hardening/tree.h"
#include "sql/url.h"
#include "testsupport/faulty_fs.h"
#include "testsupport/testsupport.h"

namespace hardening {
namespace {

using Fault = testsupport::FaultyFileSystem::Fault;
using Op = testsupport::FaultyFileSystem::Op;

const std::string kCanary = "Canary-5e0c71d4-pw";

// A store of two servers, one with a stored credential, one with its own
// login; every secret is the canary. `tail` replaces the end of the
// document, so a case can break the text right after a password.
std::string store(const std::string& tail) {
  return R"({"credentials": {"k": {"credentialKey": "3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b", "name": "svc",
      "login": "svc_login", "password": ")" +
         kCanary + R"("}},
    "servers": {"1": {"serverKey": "db01", "FQDN": "db01.corp", "credentialKey": "3f2b8c4e-5a6d-4e7f-8a9b-0c1d2e3f4a5b",
      "password": ")" +
         kCanary + R"(", "connectionString": "server=db01;password=)" + kCanary + R"("},
    "2": {"serverKey": "db02", "FQDN": "db02.corp", "login": "sa", "password": ")" +
         kCanary + tail;
}

const std::string kWellFormedEnd = R"("}}})";

// The whole store with the credential's key (the first identifier) spoiled.
std::string spoiledCredentialKey() {
  std::string json = store(kWellFormedEnd);
  return json.replace(json.find("3f2b8c4e"), 36, "not-an-identifier");
}

TEST(Secrets, ExporterNeverShowsAPassword) {
  const auto exe = platform::executableFolder();
  ASSERT_TRUE(exe.ok());
  const std::string servers = *exe + "/servers";
  struct Case {
    const char* name;
    std::string json;
    std::string agNames;
    std::optional<Fault> fault;
    int status;
  };
  const Case cases[] = {
      {"success", store(kWellFormedEnd), "D,N,X\n", std::nullopt, 0},
      {"text ends inside a password", store(""), "D,N,X\n", std::nullopt, 1},
      {"control character inside a password", store("\x01" + kWellFormedEnd), "D,N,X\n", std::nullopt, 1},
      {"bad escape inside a password", store("\\q" + kWellFormedEnd), "D,N,X\n", std::nullopt, 1},
      {"password of the wrong kind", store(R"(", "password": [")" + kCanary + R"("]}}})"), "D,N,X\n", std::nullopt, 1},
      {"server's credential key matches no credential", store(R"(", "credentialKey": ")" + kCanary + R"("}}})"),
       "D,N,X\n", std::nullopt, 0},
      {"credential key that is no identifier", spoiledCredentialKey(), "D,N,X\n", std::nullopt, 1},
      {"server without FQDN", store(R"(", "FQDN": ""}}})"), "D,N,X\n", std::nullopt, 1},
      {"bad ag_names.csv row", store(kWellFormedEnd), "D,N\n\"" + kCanary + "\n", std::nullopt, 1},
      {"servers.tarnwick.hcl cannot be written", store(kWellFormedEnd), "D,N,X\n",
       Fault{Op::WriteFile, servers + "/servers.tarnwick.hcl", "write", std::errc::no_space_on_device}, 1},
      {"connections.json cannot be read", store(kWellFormedEnd), "D,N,X\n",
       Fault{Op::ReadFile, *exe + "/config/connections.json", "read", std::errc::io_error}, 1},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    writeTree(dir.path(), {{"config/connections.json", c.json}, {"config/ag_names.csv", c.agNames}});
    testsupport::FaultyFileSystem fs(platform::osFileSystem());
    fs.redirect(*exe, dir.path());
    if (c.fault) fs.add(*c.fault);
    std::string messages;
    hclexport::Logs logs{[&](std::string_view m) { messages.append(m).push_back('\n'); },
                         [&](const std::string& m) { messages += "error: " + m + "\n"; }};
    EXPECT_EQ(hclexport::run(fs, *exe, logs), c.status) << c.name << "\n" << messages;
    EXPECT_EQ(messages.find(kCanary), std::string::npos) << c.name << "\n" << messages;
    for (const auto& [rel, bytes] : readTree(dir.path())) {
      if (rel.rfind("config/", 0) == 0) continue;  // the inputs
      EXPECT_EQ(bytes.find(kCanary), std::string::npos) << c.name << ": " << rel;
    }
  }
}

TEST(Secrets, ConnectionDebugFormAndURLErrorsNeverShowAPassword) {
  connstr::Connection c = connstr::NewConnection("db01\\inst,1433", "sa", kCanary, "orders", "probe");
  std::ostringstream debug;
  debug << c;
  EXPECT_EQ(debug.str(),
            "Connection{Driver: \"mssql\", FQDN: \"db01\\inst,1433\", User: \"sa\", Password: \"********\", "
            "Database: \"orders\", Application: \"probe\", DialTimeout: 0, ConnectTimeout: 0, ODBCDriver: \"\", "
            "Encrypt: \"\"}");

  connstr::Connection other = c;
  other.Driver = "postgres";
  EXPECT_EQ(other.String(), "invalid driver: postgres");

  // URLs the client refuses for a reason elsewhere in the text.
  const std::string login = "sqlserver://sa:" + kCanary;
  struct Case {
    std::string url;
    std::string error;
  };
  const Case cases[] = {
      {login + "@db01:99999", "invalid port \"99999\": want 1 to 65535"},
      {login + "@db01?encrypt=maybe", "invalid \"encrypt\" value \"maybe\": want true, false, strict or disable"},
      {login + "%zz@db01", "invalid percent escape in the password"},
      {login + "@db01?dial+timeout=soon", "invalid \"dial timeout\" value \"soon\": want whole seconds"},
      {login + "@", "missing host"},
  };
  for (const auto& u : cases) {
    auto parsed = sql::parseURL(u.url);
    ASSERT_FALSE(parsed.ok()) << u.url;
    EXPECT_EQ(parsed.error().text(), u.error) << u.url;
  }
}

}  // namespace
}  // namespace hardening
