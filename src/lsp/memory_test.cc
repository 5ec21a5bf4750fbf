// The server's heap over a long run of edits: a file of 1,000 lines typed
// one character at a time through incremental changes.
#include <gtest/gtest.h>

#include <streambuf>

#include "lsp/server.h"
#include "lsp/transcript.h"
#include "lsp/uri.h"
#include "testsupport/heap_peak.h"
#include "testsupport/memory_fs.h"

namespace lsp {
namespace {

// Input made one message at a time as the server reads: initialize, an
// empty document, one change per character of `text`, shutdown and exit.
// Notes the live heap when a tenth of the text is typed and at the end.
class Typist : public std::streambuf {
 public:
  Typist(std::string text, std::string uri) : text_(std::move(text)), uri_(std::move(uri)) {}
  size_t liveEarly = 0, liveLate = 0;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!next()) return traits_type::eof();
    setg(message_.data(), message_.data(), message_.data() + message_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  bool next() {
    std::string body;
    if (step_ == 0) {
      body = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"rootUri":")" +
             uriOf(testsupport::native("/w")) + R"(","capabilities":{}}})";
    } else if (step_ == 1) {
      body = R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri_ +
             R"(","languageId":"hcl","version":1,"text":""}}})";
    } else if (typed_ < text_.size()) {
      char c = text_[typed_++];
      std::string pos = R"({"line":)" + std::to_string(line_) + R"(,"character":)" + std::to_string(column_) + "}";
      std::string escaped = c == '\n' ? "\\n" : c == '"' ? "\\\"" : std::string(1, c);
      body = R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri_ +
             R"(","version":)" + std::to_string(step_) + R"(},"contentChanges":[{"range":{"start":)" + pos +
             R"(,"end":)" + pos + R"(},"text":")" + escaped + R"("}]}})";
      if (c == '\n') {
        ++line_;
        column_ = 0;
      } else {
        ++column_;
      }
      if (typed_ == text_.size() / 10) liveEarly = testsupport::heapLive();
    } else if (!done_) {
      liveLate = testsupport::heapLive();
      body = R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})";
      done_ = true;
    } else if (!exited_) {
      body = R"({"jsonrpc":"2.0","method":"exit"})";
      exited_ = true;
    } else {
      return false;
    }
    ++step_;
    message_ = testing::frame(body);
    return true;
  }

  std::string text_, uri_, message_;
  size_t step_ = 0, typed_ = 0;
  uint32_t line_ = 0, column_ = 0;
  bool done_ = false, exited_ = false;
};

// Counts what is written and keeps none of it.
class Sink : public std::streambuf {
 public:
  size_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    ++bytes;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<size_t>(n);
    return n;
  }
};

TEST(Memory, StaysBoundedWhileAThousandLinesAreTyped) {
  ASSERT_TRUE(testsupport::heapCounted());
  std::string text;
  // A server block on every tenth line keeps the run short under sanitizers:
  // each change decodes the whole text again.
  for (int i = 0; i < 1000; ++i) text += i % 10 == 0 ? "server \"s" + std::to_string(i) + "\" {}\n" : "\n";
  testsupport::MemoryFs fs;
  fs.dir("/w");
  fs.dir("/w/servers");
  Options options;
  options.fs = &fs;
  Typist typist(text, uriOf(testsupport::native("/w/servers/typed.hcl")));
  Sink sink, logSink;
  std::istream in(&typist);
  std::ostream out(&sink), log(&logSink);
  testsupport::resetHeapPeak();
  EXPECT_EQ(serve(in, out, log, options), 0);
  EXPECT_GT(sink.bytes, text.size() * 50);  // a diagnostics message for every change
  // The text grew by 90% of its 2.6 KB between the two samples; what the
  // server keeps beyond it must not grow with the number of edits.
  EXPECT_LT(typist.liveLate - typist.liveEarly, size_t{256} << 10);
  EXPECT_LT(testsupport::heapPeak(), size_t{16} << 20);
}

}  // namespace
}  // namespace lsp
