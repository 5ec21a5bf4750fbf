#include "fmt/diff.h"

#include <vector>

namespace hclfmt {

namespace {

constexpr size_t kContext = 3;

// The lines of `text`, each with its line break.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

void put(std::string& out, char mark, std::string_view line) {
  out += mark;
  out.append(line);
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// "start,count" of a hunk's side; a one-line side is its start alone, and an
// empty one counts from the line before it.
std::string sideRange(size_t first, size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

}  // namespace

std::string unifiedDiff(std::string_view path, std::string_view before, std::string_view after) {
  std::vector<std::string_view> a = lines(before);
  std::vector<std::string_view> b = lines(after);
  // Formatting changes blanks only, so both sides hold the same lines; a
  // shorter side is padded with nothing should that ever not hold.
  size_t n = std::max(a.size(), b.size());
  a.resize(n);
  b.resize(n);
  std::string out;
  size_t i = 0;
  while (i < n) {
    if (a[i] == b[i]) {
      ++i;
      continue;
    }
    // A hunk: from three lines before this change to three lines after the
    // last change with at most six unchanged lines before it.
    size_t first = i >= kContext ? i - kContext : 0;
    size_t last = i;  // the last changed line
    for (size_t k = i + 1; k < n && k <= last + 2 * kContext + 1; ++k)
      if (a[k] != b[k]) last = k;
    size_t end = std::min(n, last + kContext + 1);
    if (out.empty()) out = "--- a/" + std::string(path) + "\n+++ b/" + std::string(path) + "\n";
    std::string count = sideRange(first, end - first);
    out += "@@ -" + count + " +" + count + " @@\n";
    for (size_t k = first; k < end;) {
      if (a[k] == b[k]) {
        put(out, ' ', a[k]);
        ++k;
        continue;
      }
      size_t run = k;
      while (run < end && a[run] != b[run]) ++run;
      for (size_t m = k; m < run; ++m) put(out, '-', a[m]);
      for (size_t m = k; m < run; ++m) put(out, '+', b[m]);
      k = run;
    }
    i = end;
  }
  return out;
}

}  // namespace hclfmt
