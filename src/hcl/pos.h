#pragma once

// Positions in a source file: byte spans as the tree holds them, and the
// one engine (Source) that turns them into lines and grapheme columns.
//
//   hcl::Range r = parsed.file->source->range(attr->nameSpan);
//   std::cout << r.text();  // "servers.hcl:3,3-7"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hcl {

// A position in a source file: line and column count from 1, the column in
// grapheme clusters; byte is the offset from the start of the file.
struct Pos {
  uint32_t line = 1;
  uint32_t column = 1;
  uint32_t byte = 0;
  bool operator==(const Pos&) const = default;
};

// A part of a source file, start inclusive and end exclusive.
struct Range {
  std::string filename;
  Pos start;
  Pos end;
  bool operator==(const Range&) const = default;

  // "file:1,9-9" on one line, "file:1,9-2,3" across lines.
  std::string text() const;
};

// A byte span in one source, kept in syntax trees; positions are computed
// from it only when a diagnostic needs them.
struct Span {
  uint32_t start = 0;
  uint32_t end = 0;
  bool operator==(const Span&) const = default;
};

// One source file's bytes and name; turns byte offsets into positions. The
// one place where positions are computed: scanner, parser, evaluator and
// schema check all ask here, so a byte has the same position whichever
// diagnostic came before it. Not safe for concurrent use from several threads.
class Source {
 public:
  Source(std::string filename, std::string_view bytes);

  const std::string& filename() const { return filename_; }
  std::string_view bytes() const { return bytes_; }

  Pos pos(uint32_t byte) const;
  Range range(Span span) const;
  Range range(uint32_t start, uint32_t end) const { return range(Span{start, end}); }

 private:
  std::string filename_;
  std::string_view bytes_;
  Pos fromLineStart(uint32_t byte) const;
  bool clusterSurelyStartsAt(uint32_t byte) const;

  // Byte offset of each line's first byte. Built on the first position
  // asked for: a file that decodes cleanly never needs one.
  mutable std::vector<uint32_t> lineStarts_;
  // Every position handed out, by byte offset. The next one on the same line
  // is counted on from the nearest one before it, so that many diagnostics on
  // one very long line cost time in proportion to the line, not to the line
  // times the number of diagnostics.
  mutable std::map<uint32_t, Pos> known_;
};

}  // namespace hcl
