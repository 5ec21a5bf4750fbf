/*
 * Turns a diagnostic into terminal text: a header line, an optional detail, and the range's first
 * source line with a marker beneath. The line is walked one grapheme cluster at a time, and show's
 * text and width for a cluster feed both rows, which keeps them aligned. Text is escaped before
 * colour is added, because escaping afterwards would spell out the colour codes too.
 */
#include "hcl/print/printer.h"

#include <utf8proc.h>

#include "base/quote.h"
#include "base/unicode.h"

namespace hcl {

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kRed = "\x1b[1;31m";
constexpr std::string_view kMagenta = "\x1b[1;35m";
constexpr std::string_view kGreen = "\x1b[1;32m";

std::string escaped(std::string_view s) {
  std::string out;
  base::appendControlsEscaped(out, s);
  return out;
}

// One grapheme cluster as shown, and the cells it takes from `column`.
struct Shown {
  std::string text;
  size_t cells;
};

// The width is at least 1 on every path, since print draws cells - 1 tildes after the caret and 0
// would wrap round.
Shown show(std::string_view cluster, size_t column, int tabWidth) {
  if (cluster == "\t") {
    size_t stop = static_cast<size_t>(tabWidth > 0 ? tabWidth : 1);
    // With stops of 4, a tab at column 6 takes 4 - 2 = 2 cells.
    size_t cells = stop - column % stop;
    return {std::string(cells, ' '), cells};
  }
  std::string text = escaped(cluster);
  if (text != cluster) return {text, text.size()};
  // The first code point sets the width for the whole cluster; combining marks add nothing.
  size_t n = 1;
  int32_t cp = base::decodeRune(cluster, &n);
  int width = cp < 0 ? 1 : utf8proc_charwidth(cp);
  return {text, static_cast<size_t>(width > 0 ? width : 1)};
}

}  // namespace

std::string DiagnosticPrinter::print(const Diagnostic& d) const {
  auto paint = [&](std::string_view colour, const std::string& s) {
    return options_.color ? std::string(colour) + s + std::string(kReset) : s;
  };
  std::string out;
  if (d.subject) {
    const Range& r = *d.subject;
    out += paint(kBold,
                 escaped(r.filename) + ":" + std::to_string(r.start.line) + ":" + std::to_string(r.start.column) + ":");
    out += ' ';
  }
  out += d.severity == Severity::Error ? paint(kRed, "error:") : paint(kMagenta, "warning:");
  out += ' ' + paint(kBold, escaped(d.summary)) + "\n";
  if (!d.detail.empty()) out += escaped(d.detail) + "\n";
  if (!d.subject) return out;

  const Range& r = *d.subject;
  auto source = sources_.find(r.filename);
  if (source == sources_.end() || r.start.byte > source->second.size()) return out;
  std::string_view bytes = source->second;
  // Searching from the byte before the start puts a range that begins on a line break on the line
  // it ends. At byte 0 that step would wrap round, so the result is ignored.
  size_t lineStart = bytes.rfind('\n', r.start.byte == 0 ? std::string_view::npos : r.start.byte - 1);
  lineStart = lineStart == std::string_view::npos || r.start.byte == 0 ? 0 : lineStart + 1;
  size_t lineEnd = bytes.find('\n', r.start.byte);
  if (lineEnd == std::string_view::npos) lineEnd = bytes.size();
  if (lineEnd > lineStart && bytes[lineEnd - 1] == '\r') --lineEnd;
  std::string_view line = bytes.substr(lineStart, lineEnd - lineStart);
  const size_t markFrom = r.start.byte - lineStart;
  const size_t markTo = r.end.byte > r.start.byte ? std::min<size_t>(r.end.byte - lineStart, line.size()) : markFrom;

  std::string shown, marker;
  size_t column = 0;
  std::vector<size_t> starts = base::graphemeStarts(line);
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    Shown s = show(line.substr(starts[i], starts[i + 1] - starts[i]), column, options_.tabWidth);
    shown += s.text;
    column += s.cells;
    if (starts[i] < markFrom)
      marker += std::string(s.cells, ' ');
    else if (starts[i] == markFrom)
      marker += "^" + std::string(s.cells - 1, '~');
    else if (starts[i] < markTo)
      marker += std::string(s.cells, '~');
  }
  // A start at the line's end matches no cluster, so the caret for a missing value or an empty
  // line is added here.
  if (markFrom >= line.size()) marker += "^";

  const std::string number = std::to_string(r.start.line);
  out += "    " + number + " | " + shown + "\n";
  out += "    " + std::string(number.size(), ' ') + " | " + paint(kGreen, marker) + "\n";
  return out;
}

std::string DiagnosticPrinter::print(const Diagnostics& diags) const {
  std::string out;
  for (const Diagnostic& d : diags) out += print(d);
  return out;
}

}  // namespace hcl
