// The language suite: every testdata/<area>/NAME.hcl is parsed twice, once
// whole and once handing its top-level blocks over one by one as they are
// parsed, and each attribute is evaluated without variables or functions.
// Both readings must give the text in NAME.out: the syntax tree, the values
// and every diagnostic with its range. TW_UPDATE_TESTDATA=1 rewrites the
// .out files from the whole reading, for review before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hcl/eval/evaluate.h"
#include "hcl/syntax/dump.h"
#include "hcl/syntax/parser.h"

namespace hcl {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(TW_SOURCE_DIR) / "src" / "hcl" / "testdata";

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string severity(Severity s) { return s == Severity::Error ? "error" : "warning"; }

void putDiagnostics(std::string& out, const Diagnostics& diags) {
  for (const auto& d : diags) {
    out += severity(d.severity) + ": " + d.text();
    if (d.context) out += " (context " + d.context->text() + ")";
    out += '\n';
  }
}

// The values of a body's attributes, then of its blocks' bodies, laid out as
// the tree dump lays out the body.
struct Values {
  std::string text;
  Diagnostics diags;

  void body(const syntax::Body& b, const Source& src, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    for (const syntax::Attribute* a : b.attributes) {
      text += pad + std::string(a->name) + " = " + evaluate(*a->expr, src, nullptr, diags).describe() + '\n';
    }
    for (const syntax::Block* blk : b.blocks) block(*blk, src, depth);
  }

  void block(const syntax::Block& blk, const Source& src, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    text += pad + blk.type;
    for (const auto& l : blk.labels) text += ' ' + quote(l);
    text += " {\n";
    body(blk.body, src, depth + 1);
    text += pad + "}\n";
  }
};

std::string report(const std::string& tree, const Values& values, const Diagnostics& parseDiags) {
  std::string out = "== tree\n" + tree + "== values\n" + values.text + "== diagnostics\n";
  putDiagnostics(out, parseDiags);
  putDiagnostics(out, values.diags);
  return out;
}

std::string readWhole(const std::string& bytes, const std::string& name) {
  syntax::Parsed p = syntax::parseConfig(bytes, name);
  Values values;
  values.body(p.file->body, *p.file->source, 0);
  return report(syntax::dump(p.file->body), values, p.diags);
}

// Each block is dumped and evaluated inside the sink, while its tree lives;
// the pieces are then put in the order the whole reading uses: top-level
// attributes first, then the blocks in file order.
std::string readStreamed(const std::string& bytes, const std::string& name) {
  std::vector<std::string> blockTrees;
  Values blockValues;
  auto sink = [&](const syntax::Block& b, const Source& src) {
    blockTrees.push_back(syntax::dump(b));
    blockValues.block(b, src, 0);
  };
  syntax::Parsed p = syntax::parseConfig(bytes, name, sink);
  const syntax::Body& top = p.file->body;
  EXPECT_EQ(top.blocks.size(), blockTrees.size()) << name << ": blocks kept and blocks handed over";
  Values values;
  syntax::Body attributesOnly;
  attributesOnly.attributes = top.attributes;
  values.body(attributesOnly, *p.file->source, 0);
  values.text += blockValues.text;
  values.diags.append(blockValues.diags);
  std::string tree = syntax::dump(attributesOnly);
  for (const auto& t : blockTrees) tree += t;
  return report(tree, values, p.diags);
}

std::vector<std::string> cases() {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
    if (entry.is_regular_file() && entry.path().extension() == ".hcl")
      out.push_back(entry.path().lexically_relative(kRoot).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string caseName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class LanguageFile : public testing::TestWithParam<std::string> {};

TEST_P(LanguageFile, WholeAndStreamedGiveTheExpectedOutput) {
  const fs::path hcl = kRoot / GetParam();
  fs::path out = hcl;
  out.replace_extension(".out");
  const std::string bytes = readBytes(hcl);
  const std::string name = hcl.filename().string();
  const std::string whole = readWhole(bytes, name);
  const char* update = std::getenv("TW_UPDATE_TESTDATA");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(out, std::ios::binary) << whole;
  }
  ASSERT_TRUE(fs::exists(out)) << out << " is missing; TW_UPDATE_TESTDATA=1 writes it";
  EXPECT_EQ(whole, readBytes(out)) << "whole reading of " << GetParam();
  EXPECT_EQ(readStreamed(bytes, name), readBytes(out)) << "streamed reading of " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Files, LanguageFile, testing::ValuesIn(cases()), caseName);

// Guards against an empty or misplaced suite passing by having no cases.
TEST(LanguageFiles, SuiteIsThere) {
  const auto all = cases();
  EXPECT_GE(all.size(), 30u);
  for (const char* area : {"literals/", "templates/", "heredocs/", "operators/", "splat/", "for/", "blocks/",
                           "errors/scanner/", "errors/parser/", "errors/eval/", "unicode/"}) {
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string& f) { return f.rfind(area, 0) == 0; }))
        << "no file under " << area;
  }
}

}  // namespace
}  // namespace hcl
