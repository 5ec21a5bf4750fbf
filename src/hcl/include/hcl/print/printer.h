#pragma once

#include <map>
#include <string>
#include <string_view>

#include "hcl/diagnostic.h"
#include "hcl/syntax/parser.h"

namespace hcl {

struct PrintOptions {
  bool color = false;  // ANSI colours for the location, severity and marker
  int tabWidth = 4;    // tab stops in the shown source line
};

// Diagnostics as compilers print them:
//   servers.hcl:3:8: error: Incorrect attribute value type
//   Inappropriate value for attribute "port": a number is required.
//       3 | port = "eighty"
//         |        ^~~~~~~~
// The source line is shown when the printer holds the diagnostic's file;
// the marker is under the range's first line, one cell per column a
// terminal gives each character (wide characters two, tabs to the next stop).
// Control characters of the file or the texts are shown escaped.
class DiagnosticPrinter {
 public:
  explicit DiagnosticPrinter(PrintOptions options = {}) : options_(options) {}

  // Keeps a copy of a file's bytes to show lines from.
  void addSource(std::string filename, std::string_view bytes) { sources_[std::move(filename)] = bytes; }
  void addSource(const syntax::File& file) { addSource(file.source->filename(), file.bytes); }

  std::string print(const Diagnostic& d) const;
  std::string print(const Diagnostics& diags) const;

 private:
  PrintOptions options_;
  std::map<std::string, std::string> sources_;
};

// Reads the file at `path` and parses it (see parseConfig), with the
// reader's size bound checked before the file is read. A file that cannot
// be read gives an empty file and an error diagnostic.
syntax::Parsed parseFile(const std::string& path);

}  // namespace hcl
