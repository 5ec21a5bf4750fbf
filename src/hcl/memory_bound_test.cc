// Peak heap of the reader (a streamed parse that evaluates every attribute of
// each block as it is handed over, as the linter reads a file) on the shapes
// that once cost hundreds of times the file's size. This executable counts
// every allocation made through operator new (tw_heap_peak).
#include <gtest/gtest.h>

#include <string>

#include "hcl/eval/evaluate.h"
#include "hcl/eval/evaluator.h"
#include "hcl/syntax/parser.h"
#include "testsupport/heap_peak.h"

namespace hcl {
namespace {

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Reads `text`, keeping of each top-level block what `keep` says, and
// returns the peak heap above what was live before, and the report.
size_t peakOfRead(std::string text, std::string& report, syntax::Kept keep) {
  testsupport::resetHeapPeak();
  const size_t base = testsupport::heapLive();
  {
    Diagnostics values;
    auto sink = [&](const syntax::Block& b, const Source& src) {
      for (const syntax::Attribute* a : b.body.attributes) (void)evaluate(*a->expr, src, nullptr, values);
      return keep;
    };
    syntax::Parsed p = syntax::parseConfig(std::move(text), "m.hcl", sink);
    for (const syntax::Attribute* a : p.file->body.attributes)
      (void)evaluate(*a->expr, *p.file->source, nullptr, values);
    report = p.diags.empty() ? values.text() : p.diags.text();
  }
  return testsupport::heapPeak() - base;
}

const char* const kTooLarge = "Configuration too large; ";

TEST(ReaderMemory, PeakStaysWithinSixteenMiBAndEightTimesTheFile) {
  ASSERT_TRUE(testsupport::heapCounted());
  struct Row {
    const char* shape;
    std::string text;
    const char* wantReport;  // the report's summary, from its start or after the range
    // Bytes per byte of the file allowed beyond 16 MiB.
    size_t perByte = 8;
    syntax::Kept keep = syntax::Kept::Nothing;
  };
  const std::string server =
      "server \"sql01\" {\n  server = \"sql01.corp\\\\PROD\"\n  display_name = \"Production\"\n"
      "  tags = [\"prod\", \"eu\"]\n  ignore_backups = false\n}\n";
  const Row rows[] = {
      {"one chain of 0.5 MB", "server \"a\" {\n  display_name = 1" + repeat("+1", 250'000) + "\n}\n", kTooLarge},
      {"one chain of 8 MB", "server \"a\" {\n  display_name = 1" + repeat("+1", 4'000'000) + "\n}\n", kTooLarge},
      {"a template of a million parts", "server \"a\" {\n  display_name = \"" + repeat("${1}", 1'000'000) + "\"\n}\n",
       kTooLarge},
      {"a heredoc of 300,000 lines", "a = <<EOT\n" + repeat("${x}\n", 300'000) + "EOT\n", kTooLarge},
      {"a list of 500,000 empty strings", "server \"a\" {\n  tags = [" + repeat("\"\",", 500'000) + "]\n}\n",
       kTooLarge},
      {"100,000 attributes in one block", "server \"a\" {\n" + repeat("  a = 1+1+1+1\n", 100'000) + "}\n",
       "Attribute redefined; "},
      {"a million top-level attributes", repeat("a = 1\n", 1'000'000), "Attribute redefined; "},
      {"an object of 500,000 items", "a = {" + repeat("b = 1, ", 500'000) + "}\n", kTooLarge},
      {"a call of 500,000 arguments", "a = f(" + repeat("1, ", 500'000) + ")\n", kTooLarge},
      {"an attribute traversal of a million steps", "a = x" + repeat(".b", 1'000'000) + "\n", kTooLarge},
      {"an index chain of a million steps", "a = x" + repeat("[0]", 1'000'000) + "\n", kTooLarge},
      {"a splat chain of 300,000 steps", "a = x" + repeat("[*].b", 300'000) + "\n", "Nesting too deep; "},
      {"a for expression over 300,000 items", "a = [for v in [" + repeat("1,", 300'000) + "]: v]\n", kTooLarge},
      {"a block of a million labels", "a" + repeat(" \"x\"", 1'000'000) + " {}\n", kTooLarge},
      {"a million empty blocks", repeat("server \"abcdefg\" {}\n", 1'000'000), "no diagnostics"},
      {"a million empty blocks, their headers kept", repeat("server \"abcdefg\" {}\n", 1'000'000), kTooLarge, 8,
       syntax::Kept::Header},
      {"100,000 ordinary servers", repeat(server, 100'000), "no diagnostics"},
  };
  for (const auto& r : rows) {
    size_t size = r.text.size();
    std::string report;
    size_t peak = peakOfRead(r.text, report, r.keep);
    EXPECT_LE(peak, (size_t{16} << 20) + r.perByte * size)
        << r.shape << ": " << peak / 1e6 << " MB for " << size / 1e6 << " MB";
    size_t at = report.find(": ");
    std::string summary = report.rfind("m.hcl:", 0) == 0 && at != std::string::npos ? report.substr(at + 2) : report;
    EXPECT_EQ(summary.substr(0, std::string(r.wantReport).size()), r.wantReport) << r.shape << ": " << report;
  }
}

}  // namespace
}  // namespace hcl
