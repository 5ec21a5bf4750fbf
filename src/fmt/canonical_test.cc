// What the exporter and the document writer write and the example servers
// folder are already in the canonical layout: formatting them changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "c2/utils.h"
#include "hcl/format.h"
#include "hcl/write.h"

namespace hclfmt {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `asServers`: read as the linter reads server files, lone backslashes doubled.
void expectCanonical(const std::string& bytes, const std::string& name, bool asServers) {
  SCOPED_TRACE(name);
  hcl::Formatted f = asServers ? hcl::formatAsRead(bytes, c2::FixSlashes(bytes), name) : hcl::format(bytes, name);
  EXPECT_TRUE(f.diags.empty()) << f.diags.text();
  EXPECT_FALSE(f.changed);
  EXPECT_EQ(f.text, bytes);
}

TEST(Canonical, ExporterOutputAndExampleServers) {
  const fs::path root(TW_SOURCE_DIR);
  std::vector<fs::path> files;
  for (const char* top : {"src/export/testdata", "examples/servers"})
    for (const auto& e : fs::recursive_directory_iterator(root / top))
      if (e.is_regular_file() && e.path().extension() == ".hcl") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 4u);
  for (const fs::path& p : files) expectCanonical(readBytes(p), p.string(), true);
}

TEST(Canonical, WriterDocuments) {
  hcl::write::Document doc;
  doc.body().appendComment("Written by a test.");
  doc.body().setAttribute("name", "estate");
  doc.body().setAttribute("enabled", true);
  hcl::write::Body& server = doc.body().appendBlock("server", {"SQL01\\PROD"});
  server.setAttribute("key", "SQL01\\PROD");
  server.setAttribute("instance_name", "PROD");
  server.setAttribute("tags", hcl::write::StringList{"prod", "orders"});
  server.appendBlankLine();
  server.setAttribute("description", "line one\nline \"two\"");
  ASSERT_TRUE(server.setAttribute("port", hcl::Value::number(int64_t{1433})).ok());
  hcl::write::Body& inner = server.appendBlock("backup", {});
  inner.setAttribute("path", "\\\\share\\backups");
  doc.body().appendBlock("ag_name", {}).setAttribute("domain", "corp");
  // The writer escapes for the language itself, not for the linter's
  // doubling of lone backslashes.
  expectCanonical(doc.render(), "written.hcl", false);
}

}  // namespace
}  // namespace hclfmt
