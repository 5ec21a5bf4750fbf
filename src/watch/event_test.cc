/*
 * Compares the rendered line for each kind of event, for a file, a folder and a name that needs
 * quoting.
 */
#include "watch/event.h"

#include <gtest/gtest.h>

namespace watch {
namespace {

TEST(EventText, KindNamePathAndFolderFlag) {
  FileFacts file{"a.hcl", 10, 100, 0644, false};
  // The word DIRECTORY comes from the flag at the end, not from the mode bits; size, time and mode
  // do not show in the text.
  FileFacts folder{"x.hcl", 4096, 100, 0755 | kModeDir, true};
  // The quotes in this name are escaped where the name is printed but not inside the bracketed
  // path.
  FileFacts odd{"say \"hi\".hcl", 1, 1, 0644, false};
  struct Case {
    Event e;
    std::string want;
  };
  const Case cases[] = {
      {{Op::Create, "/r/a.hcl", "", file}, R"(FILE "a.hcl" CREATE [/r/a.hcl])"},
      {{Op::Write, "/r/a.hcl", "/r/a.hcl", file}, R"(FILE "a.hcl" WRITE [/r/a.hcl])"},
      {{Op::Remove, "/r/a.hcl", "/r/a.hcl", file}, R"(FILE "a.hcl" REMOVE [/r/a.hcl])"},
      {{Op::Chmod, "/r/a.hcl", "/r/a.hcl", file}, R"(FILE "a.hcl" CHMOD [/r/a.hcl])"},
      // A rename or move shows the old name and the new path.
      {{Op::Rename, "/r/b.hcl", "/r/a.hcl", file}, R"(FILE "a.hcl" RENAME [/r/b.hcl])"},
      {{Op::Move, "/r/s/a.hcl", "/r/a.hcl", file}, R"(FILE "a.hcl" MOVE [/r/s/a.hcl])"},
      {{Op::Create, "/r/x.hcl", "", folder}, R"(DIRECTORY "x.hcl" CREATE [/r/x.hcl])"},
      {{Op::Write, "/r/say \"hi\".hcl", "", odd}, R"(FILE "say \"hi\".hcl" WRITE [/r/say "hi".hcl])"},
  };
  for (const auto& c : cases) EXPECT_EQ(eventText(c.e), c.want);
}

}  // namespace
}  // namespace watch
