/*
 * Reads and writes messages framed as in the Language Server Protocol: header lines, a blank line,
 * then a body of the stated number of bytes. An oversized body is still consumed, so the next read
 * starts at the following header. Input that ends early gives the result's initial kind.
 */
#include "lsp/framing.h"

#include <charconv>

namespace lsp {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// getline leaves the "\r" of a "\r\n" ending in place; unless it is removed here, the blank line
// that closes the headers wouldn't look empty.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

Incoming readMessage(std::istream& in, size_t limit) {
  Incoming result;
  bool haveLength = false, badLength = false, anyHeader = false;
  size_t length = 0;
  std::string line;
  while (true) {
    if (!std::getline(in, line)) return result;  // End
    std::string_view l = trim(line);
    if (l.empty()) {
      if (!anyHeader) continue;  // stray blank lines between messages
      break;
    }
    anyHeader = true;
    size_t colon = l.find(':');
    if (colon == std::string_view::npos) {
      // Reading goes on to the blank line, so the rest of the header block is consumed before the
      // error is returned.
      badLength = true;
      continue;
    }
    if (sameLetters(trim(l.substr(0, colon)), "content-length")) {
      std::string_view v = trim(l.substr(colon + 1));
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), length);
      // The number must fill the whole value: "12x", "-1" and an empty value all mark the header
      // as bad.
      haveLength = ec == std::errc() && end == v.data() + v.size() && !v.empty();
      badLength = badLength || !haveLength;
    }
  }
  if (!haveLength || badLength) {
    result.kind = Incoming::Kind::BadHeader;
    return result;
  }
  if (length > limit) {
    char buf[4096];
    // Discards the body in pieces instead of holding it in memory: 10000 bytes take reads of 4096,
    // 4096 and 1808.
    for (size_t left = length; left > 0;) {
      size_t n = left < sizeof buf ? left : sizeof buf;
      in.read(buf, static_cast<std::streamsize>(n));
      if (static_cast<size_t>(in.gcount()) != n) return result;  // End
      left -= n;
    }
    result.kind = Incoming::Kind::TooLarge;
    result.length = length;
    return result;
  }
  result.body.resize(length);
  in.read(result.body.data(), static_cast<std::streamsize>(length));
  if (static_cast<size_t>(in.gcount()) != length) {
    result.body.clear();
    return result;  // End
  }
  result.kind = Incoming::Kind::Message;
  return result;
}

void writeMessage(std::ostream& out, std::string_view body) {
  out << "Content-Length: " << body.size() << "\r\n\r\n";
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  // Without this the message could wait in the stream's buffer while the other side waits for it.
  out.flush();
}

}  // namespace lsp
