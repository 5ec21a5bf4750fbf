#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

// The base protocol's framing: header lines ("Content-Length: N"), a blank
// line, then N bytes of JSON.
namespace lsp {

struct Incoming {
  enum class Kind {
    Message,    // `body` holds one message
    TooLarge,   // the announced length was over the limit; the body was skipped
    BadHeader,  // a header block without a usable Content-Length
    End,        // the stream ended (or ended inside a message)
  };
  Kind kind = Kind::End;
  std::string body;
  size_t length = 0;  // the announced length, for TooLarge
};

// The next message from `in`; a body longer than `limit` bytes is read past
// without being kept.
Incoming readMessage(std::istream& in, size_t limit);

// Writes one framed message and flushes.
void writeMessage(std::ostream& out, std::string_view body);

}  // namespace lsp
