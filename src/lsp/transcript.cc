/*
 * Runs the server on in-memory streams and splits what it wrote into message bodies, so that tests
 * can compare them without headers.
 */
#include "lsp/transcript.h"

#include <sstream>

#include "lsp/framing.h"

namespace lsp::testing {

std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Transcript serveText(const std::string& input, const Options& options) {
  std::istringstream in(input);
  std::ostringstream out, log;
  Transcript t;
  t.status = serve(in, out, log, options);
  t.log = log.str();
  std::istringstream written(out.str());
  for (Incoming m = readMessage(written, SIZE_MAX); m.kind != Incoming::Kind::End; m = readMessage(written, SIZE_MAX)) {
    // A bad frame leaves a marker in its place in the list, so a comparison shows where the output
    // went wrong.
    t.out.push_back(m.kind == Incoming::Kind::Message ? m.body : "<badly framed>");
  }
  return t;
}

Transcript serveMessages(const std::vector<std::string>& bodies, const Options& options) {
  std::string input;
  for (const auto& b : bodies) input += frame(b);
  return serveText(input, options);
}

}  // namespace lsp::testing
