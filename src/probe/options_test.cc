#include "probe/options.h"

#include <gtest/gtest.h>

namespace probe {
namespace {

// Renders what was understood, so each row compares one whole text.
std::string show(const std::vector<std::string>& args) {
  auto o = parseOptions(args);
  if (!o.ok()) return "error: " + o.error().text();
  std::string s = o->config ? "config" : "single";
  if (o->explain) s += " explain";
  if (o->json) s += " json";
  s += " parallel=" + std::to_string(o->parallel) + " timeout=" + std::to_string(o->timeout);
  if (o->fqdn) s += " fqdn=[" + *o->fqdn + "]";
  return s;
}

TEST(ParseOptions, OnlyTheExactWordsBeforeTheServerNameAreOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{}, "single parallel=8 timeout=15"},
      {{"db01"}, "single parallel=8 timeout=15 fqdn=[db01]"},
      {{"db01", "-config"}, "single parallel=8 timeout=15 fqdn=[db01]"},
      {{"-h"}, "single parallel=8 timeout=15 fqdn=[-h]"},
      {{"-Config"}, "single parallel=8 timeout=15 fqdn=[-Config]"},
      {{"--config"}, "single parallel=8 timeout=15 fqdn=[--config]"},
      {{"-parallel"}, "single parallel=8 timeout=15 fqdn=[-parallel]"},
      {{"-parallel=x"}, "single parallel=8 timeout=15 fqdn=[-parallel=x]"},
      {{"-parallel=-2"}, "single parallel=8 timeout=15 fqdn=[-parallel=-2]"},
      {{"-format=JSON"}, "single parallel=8 timeout=15 fqdn=[-format=JSON]"},
      {{"-timeout=5"}, "single parallel=8 timeout=15 fqdn=[-timeout=5]"},
      {{"-explain", "db01", "extra"}, "single explain parallel=8 timeout=15 fqdn=[db01]"},
      {{"-explain"}, "single explain parallel=8 timeout=15"},
      {{"-explain", ""}, "single explain parallel=8 timeout=15 fqdn=[]"},
      {{"-config"}, "config parallel=8 timeout=15"},
      {{"-format=json", "-parallel=32", "-config", "-explain", "-timeout=3"},
       "config explain json parallel=32 timeout=3"},
      {{"-config", "-parallel=256"}, "config parallel=256 timeout=15"},
      {{"-config", "-parallel=0"}, "error: -parallel=0: want 1 to 256"},
      {{"-config", "-parallel=257"}, "error: -parallel=257: want 1 to 256"},
      {{"-config", "-parallel=99999999999999999999"}, "error: -parallel=99999999999999999999: want 1 to 256"},
      {{"-config", "-timeout=0"}, "error: -timeout=0: want 1 to 3600"},
      {{"-config", "db01"}, "error: -config probes the configured servers and takes no server name: \"db01\""},
      {{"-config", "-h"}, "error: -config probes the configured servers and takes no server name: \"-h\""},
      {{"-format=json", "db01"}, "error: -format=json and -parallel=N go with -config"},
      {{"-parallel=4", "db01"}, "error: -format=json and -parallel=N go with -config"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(show(c.args), c.want) << joined;
  }
}

}  // namespace
}  // namespace probe
