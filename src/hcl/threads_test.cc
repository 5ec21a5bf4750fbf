// One parsed file read from several threads at once. The line table behind
// positions is built by whichever thread asks first; decoding, evaluation and
// ranges read the tree. Built with ThreadSanitizer, which fails the run on a
// data race; every thread must also get what one thread alone gets.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "hcl/decode.h"
#include "hcl/eval.h"
#include "hcl/parse.h"

namespace hcl {
namespace {

// A file with findings on a long line of clusters of several code points
// (so positions there are counted on from marks inside the line), nested
// blocks, and values that need evaluating.
std::string fileText() {
  std::string text = "name = \"estate\"\n";
  text += "title = \"";
  for (int i = 0; i < 600; ++i) text += "\u0436\u0301e\u0301";
  text += "\" + missing + \"";
  for (int i = 0; i < 600; ++i) text += "\U0001F469\u200D\U0001F4BB";
  text += "\" + other\n";
  for (int i = 0; i < 8; ++i) {
    std::string id = "db" + std::to_string(i);
    text += "server \"" + id + "\" {\n  host = \"${upper}." + id + ".corp\"\n  port = " + std::to_string(1400 + i) +
            " + " + std::to_string(i) + "\n  tags = [\"a\", \"" + id + "\"]\n}\n";
  }
  return text;
}

// Everything this reader reads from the file, as text.
std::string readAll(const Parsed& parsed) {
  const Source& src = *parsed.file->source;
  std::string out;
  for (const Diagnostic& d : parsed.diags) out += d.text() + "\n";
  auto serverSchema = std::make_shared<decode::Schema>(decode::Schema{{{"host", true}, {"port"}, {"tags"}}, {}});
  const decode::Schema schema{{{"name"}, {"title"}}, {{"server", {"id"}, serverSchema}}};
  Diagnosed<decode::Content> content = decode::content(parsed.file->body, schema, src);
  for (const Diagnostic& d : content.diags) out += d.text() + "\n";
  EvalContext ctx;
  ctx.variables["upper"] = Value::string("UP");
  for (const syntax::Attribute* a : parsed.file->body.attributes) {
    Diagnosed<Value> v = evaluate(*a->expr, src, &ctx);
    out += src.range(a->span).text() + " " + std::to_string(src.codePointColumn(a->span.end)) + "\n";
    for (const Diagnostic& d : v.diags) out += d.text() + "\n";
  }
  for (const decode::ContentBlock& server : content.value.blocks) {
    const decode::Content& body = *server.body;
    out += src.range(server.block->defSpan()).text() + "\n";
    auto host = decode::text(body.attribute("host"), src, decode::Null::Refused, &ctx);
    auto port = decode::number(body.attribute("port"), src);
    auto tags = decode::texts(body.attribute("tags"), src);
    out += *host.value.value + " " + port.value.value->text() + " " + tags.value.value->back() + "\n";
  }
  return out;
}

// The bytes a tree's views point into are the file's own and cannot change
// under it; a source cannot be made over bytes someone else keeps.
static_assert(!std::is_assignable_v<decltype((std::declval<syntax::File&>().bytes)), std::string>);
static_assert(!std::is_assignable_v<decltype((std::declval<syntax::File&>().source)), std::unique_ptr<const Source>>);
static_assert(!std::is_constructible_v<Source, std::string, std::string_view>);

// A parse takes the bytes over without copying them.
TEST(SharedFile, OwnsTheBytesMovedIn) {
  std::string bytes = "x = \"" + std::string(1 << 20, 'a') + "\"\n";
  const char* before = bytes.data();
  const Parsed parsed = parseConfig(std::move(bytes), "big.hcl");
  EXPECT_TRUE(parsed.diags.empty()) << parsed.diags.text();
  EXPECT_EQ(parsed.file->bytes.data(), before);
  EXPECT_EQ(parsed.file->source->bytes().data(), before);
}

TEST(SharedFile, ManyReadersGetWhatOneGets) {
  const std::string want = readAll(parseConfig(fileText(), "estate.hcl"));
  ASSERT_NE(want.find("estate.hcl:2,"), std::string::npos) << want;  // the long line has findings
  ASSERT_NE(want.find("UP.db7.corp 1414 db7"), std::string::npos) << want;

  const Parsed shared = parseConfig(fileText(), "estate.hcl");
  constexpr int kReaders = 4;
  std::vector<std::string> got(kReaders);
  std::latch start(kReaders);
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i)
    readers.emplace_back([&, i] {
      start.arrive_and_wait();  // all ask for their first position together
      got[static_cast<size_t>(i)] = readAll(shared);
    });
  for (std::thread& t : readers) t.join();
  for (const std::string& g : got) EXPECT_EQ(g, want);
}

}  // namespace
}  // namespace hcl
