#include "hcl/pos.h"

#include <algorithm>
#include <vector>

#include "base/unicode.h"

namespace hcl {

std::string Range::text() const {
  std::string out = filename;
  out += ':' + std::to_string(start.line) + ',' + std::to_string(start.column) + '-';
  if (start.line != end.line) out += std::to_string(end.line) + ',';
  out += std::to_string(end.column);
  return out;
}

namespace {
// A line longer than this keeps the counting state every this many bytes, so
// that a position on it is counted from the nearest mark before it instead of
// from the line's start: many positions on one long line then cost time in
// proportion to the line, not to the line times the positions.
constexpr uint32_t kMarkEvery = 1024;
}  // namespace

struct Source::Lines {
  // Byte offset of each line's first byte; a line ends at "\n" (a "\r\n"
  // pair ends with its "\n").
  std::vector<uint32_t> starts;
  // Where counting on a long line may go on from, in byte order: counting
  // the line's bytes before `byte` left `counted`.
  struct Mark {
    uint32_t byte;
    base::GraphemeCounter counted;
  };
  std::vector<Mark> marks;
};

struct Source::Walk {
  uint32_t line;                  // from 1
  base::GraphemeCounter counted;  // from the line's start up to the byte
};

Source::Source(std::string filename, std::string bytes) : filename_(std::move(filename)), bytes_(std::move(bytes)) {}

Source::~Source() = default;

// Built on the first position asked for: a file that decodes cleanly never
// needs one.
const Source::Lines& Source::lines() const {
  std::call_once(built_, [this] {
    const std::string_view text = bytes_;
    auto lines = std::make_unique<Lines>();
    lines->starts.push_back(0);
    for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
      lines->starts.push_back(static_cast<uint32_t>(i + 1));
    for (size_t l = 0; l < lines->starts.size(); ++l) {
      size_t start = lines->starts[l];
      size_t end = l + 1 < lines->starts.size() ? lines->starts[l + 1] - 1 : text.size();
      if (end - start <= kMarkEvery) continue;
      std::string_view line = text.substr(start, end - start);
      base::GraphemeCounter counter;
      size_t marked = 0;
      for (size_t i = 0; i < line.size();) {
        if (i - marked >= kMarkEvery) {
          lines->marks.push_back({static_cast<uint32_t>(start + i), counter});
          marked = i;
        }
        i = counter.step(line, i);
      }
    }
    lines_ = std::move(lines);
  });
  return *lines_;
}

// Counting a prefix of the line and counting the whole line agree at every
// character boundary before the prefix's end (a step looks only back), so
// counting from a mark up to `byte` gives what counting from the line's start
// would.
Source::Walk Source::walkTo(uint32_t byte) const {
  if (byte > bytes_.size()) byte = static_cast<uint32_t>(bytes_.size());
  const Lines& lines = this->lines();
  auto line = std::upper_bound(lines.starts.begin(), lines.starts.end(), byte);
  Walk walk{static_cast<uint32_t>(line - lines.starts.begin()), {}};
  uint32_t from = *(line - 1);
  auto mark = std::upper_bound(lines.marks.begin(), lines.marks.end(), byte,
                               [](uint32_t at, const Lines::Mark& m) { return at < m.byte; });
  if (mark != lines.marks.begin() && (mark - 1)->byte >= from) {
    from = (mark - 1)->byte;
    walk.counted = (mark - 1)->counted;
  }
  std::string_view rest = std::string_view(bytes_).substr(from, byte - from);
  for (size_t i = 0; i < rest.size();) i = walk.counted.step(rest, i);
  return walk;
}

Pos Source::pos(uint32_t byte) const {
  Walk walk = walkTo(byte);
  Pos p;
  p.line = walk.line;
  p.column = static_cast<uint32_t>(walk.counted.count() + 1);
  p.byte = std::min(byte, static_cast<uint32_t>(bytes_.size()));
  return p;
}

uint32_t Source::codePointColumn(uint32_t byte) const {
  return static_cast<uint32_t>(walkTo(byte).counted.points() + 1);
}

Range Source::range(Span span) const {
  Range r;
  r.filename = filename_;
  r.start = pos(span.start);
  r.end = pos(span.end);
  return r;
}

}  // namespace hcl
