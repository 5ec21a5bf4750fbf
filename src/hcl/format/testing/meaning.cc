#include "hcl/format/testing/meaning.h"

#include <algorithm>

#include "hcl/format.h"
#include "hcl/format/pieces.h"
#include "hcl/testing/readings.h"

namespace hcl::formatting {

namespace {

// The tree and the values of a reading, and how many diagnostics it had
// (their ranges move when blanks do, so only their number is compared).
std::string meaning(const std::string& bytes) {
  std::string r = test::whole(bytes, "file.hcl");
  size_t cut = r.find("== diagnostics\n");
  if (cut == std::string::npos) return r;
  size_t lines = std::count(r.begin() + static_cast<std::ptrdiff_t>(cut), r.end(), '\n');
  return r.substr(0, cut) + "== diagnostic lines: " + std::to_string(lines);
}

}  // namespace

std::string meaningKept(const std::string& bytes) {
  std::string joined;
  for (const lossless::Piece& p : lossless::pieces(bytes)) joined.append(bytes, p.start, p.end - p.start);
  if (joined != bytes) return "the pieces give back\n" + joined;
  Formatted f = format(bytes, "file.hcl");
  if (f.diags.hasErrors()) {
    if (f.text != bytes || f.changed) return "a file with errors was changed";
    return "";
  }
  if (f.changed != (f.text != bytes)) return "changed is wrong";
  std::string before = meaning(bytes);
  std::string after = meaning(f.text);
  if (before != after)
    return "the meaning changed; formatted:\n" + f.text + "\nbefore:\n" + before + "\nafter:\n" + after;
  Formatted again = format(f.text, "file.hcl");
  if (again.text != f.text) return "formatting twice changed more:\n" + f.text + "\nthen:\n" + again.text;
  return "";
}

}  // namespace hcl::formatting
