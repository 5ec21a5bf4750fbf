#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Small Unicode helpers over utf8proc, shared by every subsystem.
namespace base {
inline namespace tarnwick {

// Decodes one UTF-8 sequence at the start of `s`. Returns the code point and
// sets `len` to the bytes taken; an invalid sequence gives -1 with len 1.
int32_t decodeRune(std::string_view s, size_t* len);

// Appends the UTF-8 form of `cp` to `out`.
void appendRune(std::string& out, int32_t cp);

bool validUtf8(std::string_view s);

// The number of grapheme clusters in `s` (invalid bytes count one each).
size_t graphemeCount(std::string_view s);

// graphemeCount taken one character at a time, so that a count can stop at a
// character boundary and later go on from a copy of its state: counting
// `s` up to `i` and then on to the end gives graphemeCount(s).
class GraphemeCounter {
 public:
  // Takes the character (or invalid byte) at s[i], which must be the end of
  // the previous step; returns the index after it.
  size_t step(std::string_view s, size_t i);
  size_t count() const { return count_; }
  // The code points taken (invalid bytes count one each), as runeCount.
  size_t points() const { return points_; }

 private:
  size_t count_ = 0;
  size_t points_ = 0;
  int32_t prev_ = -1;  // the last character taken; -1 at the start and after an invalid byte
  int32_t state_ = 0;  // the clustering state between prev_ and the next character
};

// Unicode simple lower-case mapping of every character; invalid bytes kept.
std::string toLower(std::string_view s);

// Unicode simple upper-case mapping of every character; invalid bytes kept.
std::string toUpper(std::string_view s);

// Unicode simple case folding of every character; invalid bytes kept.
std::string caseFold(std::string_view s);

// White space as Unicode defines it (the White_Space property).
bool isSpace(int32_t cp);

// `s` without white space at both ends.
std::string_view trimSpace(std::string_view s);

// Unicode NFC of valid UTF-8; invalid input is returned unchanged.
std::string nfc(std::string_view s);

// The number of code points (invalid bytes count one each).
size_t runeCount(std::string_view s);

// The byte offset where each grapheme cluster of `s` starts, then s.size()
// (an invalid byte is a cluster of its own).
std::vector<size_t> graphemeStarts(std::string_view s);

}  // namespace tarnwick
}  // namespace base
