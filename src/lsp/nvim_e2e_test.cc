// The linter's language server under a real client: headless Neovim runs
// testdata/nvim_client.lua against a fixture folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "testsupport/testsupport.h"

namespace {

// Tries the entries of PATH from left to right and returns the first whose nvim passes the shell's
// executable test. The result is empty when PATH is unset or no entry qualifies, and the test
// below then skips instead of failing.
std::string findNvim() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/nvim";
    if (testsupport::runProgram("/bin/sh", {"-c", "test -x '" + candidate + "'"}, "/").status == 0) {
      return candidate;
    }
  }
  return {};
}

TEST(Neovim, ShowsDiagnosticsDefinitionsAndSymbols) {
  std::string nvim = findNvim();
  if (nvim.empty()) GTEST_SKIP() << "nvim is not installed";
  testsupport::TempDir dir;
  dir.copyFile(LINTER_PATH, "linter");
  dir.copyFile(TW_SOURCE_DIR "/src/lsp/testdata/nvim_client.lua", "client.lua");
  dir.write("servers/a.hcl", "server \"sql01\" {}\n");
  // The emoji is four bytes but two UTF-16 units, so the opening quote of the key stands at 2 + 2
  // + 2 + 1 + 7 = 14, as the expected 0:14 has it. Counting bytes would give 16.
  dir.write("servers/b.hcl", "/*\xF0\x9F\x98\x80*/ server \"SQL01\" {\n  server=\"h\"\n}\n");
  dir.write("servers/c.hcl", "/*\xF0\x9F\x98\x80*/server \"x\" { bad = }\n");

  // The scripts are named relative to the temporary folder the program runs in. The flags keep the
  // user's configuration, swap files and saved state out of the result.
  testsupport::Exit e =
      testsupport::runProgram(nvim, {"--headless", "--clean", "-n", "-i", "NONE", "-c", "luafile client.lua"},
                              dir.path(), std::chrono::seconds(60));
  ASSERT_TRUE(e.exited) << e.out << e.err;
  // The whole file is compared, so the order in which the client script writes its lines matters
  // too.
  EXPECT_EQ(dir.read("results.txt"),
            "diag b.hcl 0:14-0:21 1 tarnwick duplicate-key duplicate key: 'sql01' | a.hcl 0:7-0:14 first defined "
            "here\n"
            "diag c.hcl 0:25-0:26 1 tarnwick decode Invalid expression; Expected the start of an expression, but "
            "found an invalid expression token.\n"
            "definition a.hcl 0:7-0:14\n"
            "symbol SQL01 5 0:7-2:1 0:14-0:21\n"
            "error -32602 position 7:0 is outside the document\n"
            "hover `server` (text)  The connection name: the computer, and the instance after a backslash.\n"
            "completion display_name key tags credential ignore_backups ignore_backups_list alias\n"
            "formatted /*\xF0\x9F\x98\x80*/ server \"SQL01\" {|  server = \"h\"|}\n"
            "after edit 0\n"
            "exit 0\n")
      << e.err;
}

}  // namespace
