// What the exporter and the document writer write and the example servers
// folder are already in the canonical layout: formatting them changes
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "c2/files.h"
#include "c2/utils.h"
#include "hcl/format.h"
#include "hcl/write.h"
#include "platform/fs.h"

namespace hclfmt {
namespace {

// `asServers`: read as the linter reads server files, lone backslashes doubled.
void expectCanonical(const std::string& bytes, const std::string& name, bool asServers) {
  SCOPED_TRACE(name);
  hcl::Formatted f = asServers ? hcl::formatAsRead(bytes, c2::FixSlashes(bytes), name) : hcl::format(bytes, name);
  EXPECT_TRUE(f.diags.empty()) << f.diags.text();
  EXPECT_FALSE(f.changed);
  EXPECT_EQ(f.text, bytes);
}

TEST(Canonical, ExporterOutputAndExampleServers) {
  platform::FileSystem& fs = platform::osFileSystem();
  size_t files = 0;
  for (const char* top : {"src/export/testdata", "examples/servers"}) {
    c2::Found found = c2::findAll(fs, platform::join(TW_SOURCE_DIR, top), ".hcl");
    ASSERT_TRUE(found.unlisted.empty());
    for (const std::string& path : found.paths) {
      auto bytes = fs.readFile(path);
      ASSERT_TRUE(bytes) << path;
      expectCanonical(*bytes, path, true);
      ++files;
    }
  }
  EXPECT_GE(files, 4u);
}

TEST(Canonical, WriterDocuments) {
  hcl::write::Document doc;
  doc.body().appendComment("Written by a test.");
  ASSERT_TRUE(doc.body().setAttribute("name", "estate").ok());
  ASSERT_TRUE(doc.body().setAttribute("enabled", true).ok());
  hcl::write::Body& server = doc.body().appendBlock("server", {"SQL01\\PROD"});
  ASSERT_TRUE(server.setAttribute("key", "SQL01\\PROD").ok());
  ASSERT_TRUE(server.setAttribute("instance_name", "PROD").ok());
  ASSERT_TRUE(server.setAttribute("tags", hcl::write::StringList{"prod", "orders"}).ok());
  server.appendBlankLine();
  ASSERT_TRUE(server.setAttribute("description", "line one\nline \"two\"").ok());
  ASSERT_TRUE(server.setAttribute("port", hcl::Value::number(int64_t{1433})).ok());
  hcl::write::Body& inner = server.appendBlock("backup", {});
  ASSERT_TRUE(inner.setAttribute("path", "\\\\share\\backups").ok());
  ASSERT_TRUE(doc.body().appendBlock("ag_name", {}).setAttribute("domain", "corp").ok());
  // The writer escapes for the language itself, not for the linter's
  // doubling of lone backslashes.
  expectCanonical(doc.render(), "written.hcl", false);
}

}  // namespace
}  // namespace hclfmt
