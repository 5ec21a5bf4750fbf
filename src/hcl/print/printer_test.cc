/*
 * Pins the exact text the printer gives for a diagnostic and the way parseFile reports a file it
 * cannot use. The printer cases build a range from byte offsets into a short text, mostly give the
 * printer that same text, and compare the whole output, so line, column, gutter and marker are
 * checked together. The parseFile cases use a real directory made for each test and removed after
 * it.
 */
#include "hcl/print/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hcl/pos.h"

namespace hcl {
namespace {

// One error whose range is bytes [from, to) of `text` in "c.hcl".
Diagnostic errorAt(const std::string& text, uint32_t from, uint32_t to, std::string summary = "Bad value",
                   std::string detail = "This value is not allowed here.") {
  Source src("c.hcl", text);
  return Diagnostic{Severity::Error, std::move(summary), std::move(detail), src.range(from, to)};
}

// The name must match the one errorAt gives the range, or print finds no source and stops after
// the texts.
std::string printed(const std::string& text, const Diagnostic& d, PrintOptions options = {}) {
  DiagnosticPrinter printer(options);
  printer.addSource("c.hcl", text);
  return printer.print(d);
}

// Offsets count bytes, header columns count grapheme clusters and the marker counts cells. In the
// wide-character row the 1 is at byte 17 and column 14, with 15 cells before it, as each of the
// two wide characters takes three bytes, one column and two cells.
TEST(DiagnosticPrinterTest, WholeTexts) {
  struct Case {
    std::string name, text;
    uint32_t from, to;
    std::string want;
  } cases[] = {
      {"range on the second line", "name = \"a\"\nport = \"eighty\"\n", 18, 26,
       "c.hcl:2:8: error: Bad value\nThis value is not allowed here.\n"
       "    2 | port = \"eighty\"\n"
       "      |        ^~~~~~~~\n"},
      {"tabs expand to the next stop", "\tname\t= x\n", 8, 9,
       "c.hcl:1:9: error: Bad value\nThis value is not allowed here.\n"
       "    1 |     name    = x\n"
       "      |               ^\n"},
      {"wide characters take two cells", "msg = \"日本\" + 1\n", 17, 18,
       "c.hcl:1:14: error: Bad value\nThis value is not allowed here.\n"
       "    1 | msg = \"日本\" + 1\n"
       "      |                ^\n"},
      {"a cluster of several code points is one cell", "s = \"e\u0301\u0301x\" + y\n", 15, 16,
       "c.hcl:1:12: error: Bad value\nThis value is not allowed here.\n"
       "    1 | s = \"e\u0301\u0301x\" + y\n"
       "      |            ^\n"},
      {"the marker covers a wide range start", "k = \"日本\"\n", 4, 12,
       "c.hcl:1:5: error: Bad value\nThis value is not allowed here.\n"
       "    1 | k = \"日本\"\n"
       "      |     ^~~~~~\n"},
      {"a range over lines is marked to the end of its first line", "a = [\n  1,\n]\n", 4, 12,
       "c.hcl:1:5: error: Bad value\nThis value is not allowed here.\n"
       "    1 | a = [\n"
       "      |     ^\n"},
      {"an empty range at the end of the file", "a = ", 4, 4,
       "c.hcl:1:5: error: Bad value\nThis value is not allowed here.\n"
       "    1 | a = \n"
       "      |     ^\n"},
      {"a carriage return ends the line", "a = 1\r\nbb = x\r\n", 12, 13,
       "c.hcl:2:6: error: Bad value\nThis value is not allowed here.\n"
       "    2 | bb = x\n"
       "      |      ^\n"},
      {"control characters are shown escaped", "a = \"\x1b[2J\" + b\n", 13, 14,
       "c.hcl:1:14: error: Bad value\nThis value is not allowed here.\n"
       "    1 | a = \"\\x1b[2J\" + b\n"
       "      |                 ^\n"},
      {"a long line number widens the gutter", std::string(120, '\n') + "x = y\n", 124, 125,
       "c.hcl:121:5: error: Bad value\nThis value is not allowed here.\n"
       "    121 | x = y\n"
       "        |     ^\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(c.text, errorAt(c.text, c.from, c.to)), c.want) << c.name;
}

TEST(DiagnosticPrinterTest, WithoutSubjectSourceOrDetail) {
  DiagnosticPrinter printer;
  EXPECT_EQ(printer.print(Diagnostic{Severity::Warning, "Deprecated", "", std::nullopt}), "warning: Deprecated\n");
  // The file was not given to the printer: the location and texts only.
  EXPECT_EQ(printer.print(errorAt("a = b\n", 4, 5)), "c.hcl:1:5: error: Bad value\nThis value is not allowed here.\n");
  // An empty detail leaves no blank line, and the diagnostics follow one another with no
  // separator, since each ends its own last line.
  Diagnostics both;
  both.add(errorAt("a = b\n", 4, 5, "One", ""));
  both.add(Diagnostic{Severity::Error, "Two\x07", "line\x1b", std::nullopt});
  EXPECT_EQ(printer.print(both), "c.hcl:1:5: error: One\nerror: Two\\a\nline\\x1b\n");
}

// The detail, the gutter and the source line stay plain, while the marker's leading spaces fall
// inside its colour.
TEST(DiagnosticPrinterTest, Colour) {
  std::string text = "port = \"x\"\n";
  EXPECT_EQ(printed(text, errorAt(text, 7, 10), {.color = true}),
            "\x1b[1mc.hcl:1:8:\x1b[0m \x1b[1;31merror:\x1b[0m \x1b[1mBad value\x1b[0m\n"
            "This value is not allowed here.\n"
            "    1 | port = \"x\"\n"
            "      | \x1b[1;32m       ^~~\x1b[0m\n");
  Diagnostic warning = errorAt(text, 0, 4);
  warning.severity = Severity::Warning;
  EXPECT_EQ(printed(text, warning, {.color = true, .tabWidth = 8}),
            "\x1b[1mc.hcl:1:1:\x1b[0m \x1b[1;35mwarning:\x1b[0m \x1b[1mBad value\x1b[0m\n"
            "This value is not allowed here.\n"
            "    1 | port = \"x\"\n"
            "      | \x1b[1;32m^~~~\x1b[0m\n");
}

class ParseFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the directory after the running test keeps the tests of this fixture apart when they
    // run at once.
    dir_ = std::filesystem::temp_directory_path() /
           ("hcl_parse_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    // Binary mode keeps line breaks as given, and the temporary stream closes at the end of this
    // statement, so the file is complete before parseFile opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir_;
};

// The mistake is reported at the line break after the equals sign and space, column 9. The leading
// tab is one column but four cells, so the caret stands after 11 cells, just past the shown text.
TEST_F(ParseFileTest, ReadsParsesAndPrints) {
  std::string path = write("servers.hcl", "server \"db\" {\n\tport = 80\n\thost = \n}\n");
  syntax::Parsed p = parseFile(path);
  ASSERT_NE(p.file, nullptr);
  EXPECT_EQ(p.file->source->filename(), path);
  DiagnosticPrinter printer;
  printer.addSource(*p.file);
  EXPECT_EQ(printer.print(p.diags), path +
                                        ":3:9: error: Invalid expression\nExpected the start of an expression, but "
                                        "found an invalid expression token.\n"
                                        "    3 |     host = \n"
                                        "      |            ^\n");
}

// The message quotes the path as an HCL string: a backslash (a Windows
// separator) is doubled.
std::string quotedPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

TEST_F(ParseFileTest, RefusedFiles) {
  std::string missing = (dir_ / "missing.hcl").string();
  syntax::Parsed p = parseFile(missing);
  // A refused file is parsed as empty text, so the caller gets an empty tree beside the diagnostic
  // rather than null.
  ASSERT_NE(p.file, nullptr);
  EXPECT_TRUE(p.file->body.attributes.empty());
  EXPECT_EQ(p.diags.text(),
            "Failed to read file; The configuration file \"" + quotedPath(missing) + "\" could not be read.");

  // The literal is split because a hex escape would take in the letter a after it, and \0 followed
  // by 1 would read as one octal escape. The length of 12 keeps the NULs, at which the string
  // would otherwise end.
  std::string wide = write("wide.hcl", std::string("\xFF\xFE"
                                                   "a\0 \0=\0 \0"
                                                   "1\0",
                                                   12));
  EXPECT_EQ(parseFile(wide).diags.text(), "Invalid file encoding; " + wide +
                                              " is not UTF-8 text: it starts with a UTF-16 byte-order mark; save it "
                                              "as UTF-8.");

  // A directory may open as a stream and fail only when read; both ways must end in the same
  // message.
  EXPECT_EQ(parseFile(dir_.string()).diags.text(),
            "Failed to read file; The configuration file \"" + quotedPath(dir_.string()) + "\" could not be read.");
}

}  // namespace
}  // namespace hcl
