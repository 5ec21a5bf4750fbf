#include "watch/event.h"

#include <gtest/gtest.h>

namespace watch {
namespace {

TEST(Quote, EscapesWhatDoesNotPrint) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"a.hcl", R"("a.hcl")"},
      {"", R"("")"},
      {R"(say "hi".hcl)", R"("say \"hi\".hcl")"},
      {R"(C:\cfg\a.hcl)", R"("C:\\cfg\\a.hcl")"},
      {"tab\there\n\r\a\b\f\v", R"("tab\there\n\r\a\b\f\v")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"del\x7f", R"("del\x7f")"},
      {"\x1b[31m", R"("\x1b[31m")"},
      {"bad\xff\xfe.hcl", R"("bad\xff\xfe.hcl")"},
      {"\xe2\x82", R"("\xe2\x82")"},                          // cut-off sequence
      {"caf\xc3\xa9 \xe6\x9c\x8d.hcl", "\"caf\xc3\xa9 \xe6\x9c\x8d.hcl\""},  // letters print
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},                    // U+FFFD itself prints
      {"nb\xc2\xa0sp", R"("nb\u00a0sp")"},                     // other spaces do not
      {"bom\xef\xbb\xbf", R"("bom\ufeff")"},
      {"\xc2\x85", R"("\u0085")"},
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},
      {"\xf0\x9f\x98\x80.hcl", "\"\xf0\x9f\x98\x80.hcl\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

TEST(EventText, KindNamePathAndFolderFlag) {
  FileFacts file{"a.hcl", 10, 100, 0644, false};
  FileFacts folder{"x.hcl", 4096, 100, 0755 | kModeDir, true};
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
