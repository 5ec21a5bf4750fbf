/*
 * Checks the option parser by table: each row holds an argument list and the one line of text that
 * show should make of it. show calls parseOptions and renders either the error or the options that
 * were set. The rows cover plain server names, option order, bad values, forbidden combinations
 * and -version.
 */
#include "probe/options.h"

#include <gtest/gtest.h>

namespace probe {
namespace {

// Renders what was understood, so each row compares one whole text.
std::string show(const std::vector<std::string>& args) {
  // Parses and renders in a fixed order, whatever order the options were given in, so rows that
  // shuffle their words can still be compared as text.
  auto o = parseOptions(args);
  // An error replaces the whole rendering, so a row expecting one also shows that no options came
  // back. The wording is compared in full, which means a changed message in the parser needs its
  // row changed too.
  if (!o.ok()) return "error: " + o.error().text();
  // "single" stands for the absence of -config, so a run with no arguments at all still renders as
  // something.
  std::string s = o->config ? "config" : "single";
  if (o->explain) s += " explain";
  if (o->version) s += " version";
  if (o->json) s += " json";
  // Printed in every successful row, given or not. That pins the defaults of 8 and 15, and shows
  // that a later "-parallel=4" replaces an earlier "-parallel=3".
  s += " parallel=" + std::to_string(o->parallel) + " timeout=" + std::to_string(o->timeout);
  // The brackets tell an empty name from none: "-explain" with an empty word after it ends in
  // "fqdn=[]", while "-explain" alone has no such part.
  if (o->fqdn) s += " fqdn=[" + *o->fqdn + "]";
  return s;
}

// Boundary values come in pairs: 256 is accepted and 257 refused, and 0 is refused for both
// numbers. Several rows hold two mistakes or a mistake beside -version, which fixes the check that
// wins.
TEST(ParseOptions, EveryLeadingOptionWordIsAnOptionInAnyOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{}, "single parallel=8 timeout=15"},
      {{"db01"}, "single parallel=8 timeout=15 fqdn=[db01]"},
      {{"db01", "-config"}, "single parallel=8 timeout=15 fqdn=[db01]"},
      // Words that are not option words stay the server name.
      {{"-h"}, "single parallel=8 timeout=15 fqdn=[-h]"},
      {{"-Config"}, "single parallel=8 timeout=15 fqdn=[-Config]"},
      {{"--config"}, "single parallel=8 timeout=15 fqdn=[--config]"},
      {{"-"}, "single parallel=8 timeout=15 fqdn=[-]"},
      {{"-explain", "db01", "extra"}, "single explain parallel=8 timeout=15 fqdn=[db01]"},
      {{"-explain"}, "single explain parallel=8 timeout=15"},
      {{"-explain", ""}, "single explain parallel=8 timeout=15 fqdn=[]"},
      {{"-config"}, "config parallel=8 timeout=15"},
      {{"-format=json", "-parallel=32", "-config", "-explain", "-timeout=3"},
       "config explain json parallel=32 timeout=3"},
      {{"-config", "-parallel=256"}, "config parallel=256 timeout=15"},
      // -timeout before -config, as any other option.
      {{"-timeout=5", "-config"}, "config parallel=8 timeout=5"},
      {{"-timeout=5", "-parallel=2", "-format=json", "-config"}, "config json parallel=2 timeout=5"},
      {{"-parallel=3", "-config", "-parallel=4"}, "config parallel=4 timeout=15"},
      // A bad value names the option and the value.
      {{"-config", "-parallel=0"}, "error: -parallel=0: want 1 to 256"},
      {{"-config", "-parallel=257"}, "error: -parallel=257: want 1 to 256"},
      {{"-config", "-parallel=99999999999999999999"}, "error: -parallel=99999999999999999999: want 1 to 256"},
      {{"-parallel=x", "-config"}, "error: -parallel=x: want 1 to 256"},
      {{"-parallel=-2"}, "error: -parallel=-2: want 1 to 256"},
      {{"-parallel=+2", "-config"}, "error: -parallel=+2: want 1 to 256"},
      {{"-parallel=", "-config"}, "error: -parallel=: want 1 to 256"},
      {{"-parallel"}, "error: -parallel: want -parallel=N from 1 to 256"},
      {{"-config", "-timeout=0"}, "error: -timeout=0: want 1 to 3600"},
      {{"-config", "-timeout=abc"}, "error: -timeout=abc: want 1 to 3600"},
      {{"-timeout", "-config"}, "error: -timeout: want -timeout=S from 1 to 3600"},
      {{"-format=JSON"}, "error: -format=JSON: want json"},
      {{"-config", "-format=text"}, "error: -format=text: want json"},
      {{"-format", "-config"}, "error: -format: want -format=json"},
      {{"-config=yes"}, "error: -config=yes: -config takes no value"},
      {{"-explain=", "db01"}, "error: -explain=: -explain takes no value"},
      // What goes with -config alone.
      {{"-config", "db01"}, "error: -config probes the configured servers and takes no server name: \"db01\""},
      {{"-config", "-h"}, "error: -config probes the configured servers and takes no server name: \"-h\""},
      {{"-format=json", "db01"}, "error: -format=json and -parallel=N go with -config"},
      {{"-parallel=4", "db01"}, "error: -format=json and -parallel=N go with -config"},
      {{"-timeout=5"}, "error: -timeout=S goes with -config"},
      {{"-timeout=5", "db01"}, "error: -timeout=S goes with -config"},
      // -version, the exact word, asks for nothing else; other spellings
      // stay the server name.
      {{"-version"}, "single version parallel=8 timeout=15"},
      {{"-version", "db01"}, "single version parallel=8 timeout=15"},
      {{"-explain", "-version", "-timeout=5"}, "single explain version parallel=8 timeout=5"},
      {{"-config", "-version", "db01"}, "config version parallel=8 timeout=15"},
      {{"db01", "-version"}, "single parallel=8 timeout=15 fqdn=[db01]"},
      {{"--version"}, "single parallel=8 timeout=15 fqdn=[--version]"},
      {{"-Version"}, "single parallel=8 timeout=15 fqdn=[-Version]"},
      {{"-v"}, "single parallel=8 timeout=15 fqdn=[-v]"},
      {{"-version="}, "error: -version=: -version takes no value"},
      {{"-version=1"}, "error: -version=1: -version takes no value"},
      {{"-version", "-parallel=0"}, "error: -parallel=0: want 1 to 256"},
  };
  // A mismatch does not stop the loop, so one run reports all the failing rows.
  for (const Case& c : cases) {
    std::string joined;
    // Brackets each argument for the failure message, so empty words and word boundaries stay
    // visible.
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(show(c.args), c.want) << joined;
  }
}

}  // namespace
}  // namespace probe
