#include "sql/db.h"

#include <gtest/gtest.h>

#include <map>

#include "sql/driver.h"

namespace sql {
namespace {

// A scripted client: "queries" maps a query text to its row; a missing
// query fails as a server would. Counts connections to show when they happen.
struct Script {
  std::map<std::string, std::vector<Column>> rows;
  std::string connectError;
  int connects = 0;
};

class ScriptConn : public Conn {
 public:
  explicit ScriptConn(Script& s) : s_(s) {}
  base::Result<std::vector<Column>> queryRow(std::string_view q) override {
    auto it = s_.rows.find(std::string(q));
    if (it == s_.rows.end()) return base::Fail(base::Error("no such query: " + std::string(q)));
    return it->second;
  }

 private:
  Script& s_;
};

class ScriptConnector : public Connector {
 public:
  explicit ScriptConnector(Script& s) : s_(s) {}
  base::Result<std::unique_ptr<Conn>> connect() override {
    ++s_.connects;
    if (!s_.connectError.empty()) return base::Fail(base::Error(s_.connectError));
    return std::unique_ptr<Conn>(std::make_unique<ScriptConn>(s_));
  }

 private:
  Script& s_;
};

Script script;

class ScriptDriver : public Driver {
 public:
  base::Result<std::unique_ptr<Connector>> open(std::string_view ds) override {
    if (ds != "good") return base::Fail(base::Error("bad data source"));
    return std::unique_ptr<Connector>(std::make_unique<ScriptConnector>(script));
  }
};

class DBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script = Script{};
    Register("script", std::make_unique<ScriptDriver>());
  }
};

TEST_F(DBTest, OpenRefusesUnknownDriverAndBadSource) {
  auto a = Open("nosuch", "good");
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error().text(), "unknown driver \"nosuch\"");
  auto b = Open("script", "bad");
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error().text(), "bad data source");
  EXPECT_EQ(script.connects, 0);
}

TEST_F(DBTest, ConnectsOnFirstQueryAndKeepsTheConnection) {
  script.rows["q"] = {{"a", Value(std::string("x"))}};
  auto db = Open("script", "good");
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(script.connects, 0);
  std::string a;
  ASSERT_TRUE((*db)->queryRow("q").scan({&a}).ok());
  ASSERT_TRUE((*db)->queryRow("q").scan({&a}).ok());
  EXPECT_EQ(script.connects, 1);
  (*db)->close();
  ASSERT_TRUE((*db)->queryRow("q").scan({&a}).ok());
  EXPECT_EQ(script.connects, 2);
}

TEST_F(DBTest, ScanConvertsOrFailsWithTheWholeMessage) {
  script.rows["text-int"] = {{"auth", Value(std::string("KERBEROS"))}, {"ver", Value(int64_t{-7})}};
  script.rows["int-text"] = {{"n", Value(int64_t{1433})}, {"s", Value(std::string("9223372036854775807"))}};
  script.rows["null-text"] = {{"auth", Value()}, {"ver", Value(int64_t{1})}};
  script.rows["null-int"] = {{"auth", Value(std::string("SQL"))}, {"ver", Value()}};
  script.rows["bad-int"] = {{"auth", Value(std::string("SQL"))}, {"ver", Value(std::string("7x"))}};
  script.rows["empty-int"] = {{"", Value(std::string("SQL"))}, {"", Value(std::string())}};
  script.rows["one"] = {{"a", Value(std::string("x"))}};
  struct Case {
    std::string query;
    std::string want;
  } cases[] = {
      {"text-int", "KERBEROS|-7"},
      {"int-text", "1433|9223372036854775807"},
      {"null-text", "error: column 0 (\"auth\") is NULL and cannot be read into text"},
      {"null-int", "error: column 1 (\"ver\") is NULL and cannot be read into a 64-bit integer"},
      {"bad-int", "error: column 1 (\"ver\") holds \"7x\", which is not a 64-bit integer"},
      {"empty-int", "error: column 1 holds \"\", which is not a 64-bit integer"},
      {"one", "error: the row has 1 column(s) but 2 destination(s) were given"},
      {"missing", "error: no such query: missing"},
  };
  auto db = Open("script", "good");
  ASSERT_TRUE(db.ok());
  for (const Case& c : cases) {
    std::string text;
    int64_t n = 0;
    auto st = (*db)->queryRow(c.query).scan({&text, &n});
    std::string got = st.ok() ? text + "|" + std::to_string(n) : "error: " + st.error().text();
    EXPECT_EQ(got, c.want) << c.query;
  }
}

TEST_F(DBTest, ConnectFailureShowsOnScanAndIsNotKept) {
  script.connectError = "08001: cannot connect";
  auto db = Open("script", "good");
  ASSERT_TRUE(db.ok());
  std::string a;
  auto st = (*db)->queryRow("q").scan({&a});
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "08001: cannot connect");
  script.connectError.clear();
  script.rows["q"] = {{"a", Value(std::string("up"))}};
  ASSERT_TRUE((*db)->queryRow("q").scan({&a}).ok());
  EXPECT_EQ(a, "up");
  EXPECT_EQ(script.connects, 2);
}

}  // namespace
}  // namespace sql
