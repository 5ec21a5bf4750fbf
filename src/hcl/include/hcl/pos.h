#pragma once

// Positions in a source file: byte spans as the tree holds them, and the
// one engine (Source) that turns them into lines and grapheme columns.
//
//   hcl::Range r = parsed.file->source->range(attr->nameSpan);
//   std::cout << r.text();  // "servers.hcl:3,3-7"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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

// One source file's name and bytes, which it owns; turns byte offsets into
// positions. The one place where positions are computed: scanner, parser,
// evaluator and schema check all ask here, so a byte has the same position
// whichever diagnostic came before it. Safe to ask from several threads at
// once: the line table is built once, on the first position asked for, and
// never changes after.
class Source {
 public:
  // Takes the bytes over (move them in: a source of a large file then
  // costs no copy). They never change while the source lives.
  Source(std::string filename, std::string bytes);
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source();

  const std::string& filename() const { return filename_; }
  // Views of these bytes (a syntax tree's names and texts are such views)
  // are valid as long as the source lives.
  const std::string& bytes() const { return bytes_; }

  Pos pos(uint32_t byte) const;
  Range range(Span span) const;
  Range range(uint32_t start, uint32_t end) const { return range(Span{start, end}); }

  // The column of `byte` counted in code points instead of grapheme
  // clusters (an invalid byte is one), for reports read by editors.
  uint32_t codePointColumn(uint32_t byte) const;

 private:
  struct Lines;
  const std::string filename_;
  const std::string bytes_;
  mutable std::once_flag built_;
  mutable std::unique_ptr<const Lines> lines_;

  const Lines& lines() const;
  // The line holding `byte` (from 1) and the clusters and code points from
  // that line's start up to it.
  struct Walk;
  Walk walkTo(uint32_t byte) const;
};

}  // namespace hcl
