// The configuration CSV dialect over arbitrary text, in both field-count
// modes. Every record ends at a line, so there are never more records than
// lines, and the positions of a fault lie inside the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "fileio/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (bool fixed : {false, true}) {
    fileio::Reader reader(text, fixed);
    int records = 0;
    while (auto r = reader.next()) {
      ++records;
      FUZZ_CHECK(records <= lines, "more records than lines");
      (void)fileio::formatRecord(r->record);
      if (r->error) {
        FUZZ_CHECK(r->error->line >= r->error->startLine && r->error->startLine >= 1 && r->error->line <= lines,
                   r->error->text());
        FUZZ_CHECK(r->error->column >= 1, r->error->text());
      }
    }
  }
  return 0;
}
