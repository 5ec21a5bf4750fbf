#pragma once

#include <string>
#include <vector>

#include "lsp/server.h"

// Driving the server in-process for tests: framed messages in, the bodies
// of what it wrote out.
namespace lsp::testing {

struct Transcript {
  std::vector<std::string> out;  // each message body the server wrote
  int status = -1;
  std::string log;
};

// Frames one message body.
std::string frame(const std::string& body);

// Serves `input` (already framed) to the end and collects what came out.
Transcript serveText(const std::string& input, const Options& options);

// The same for message bodies, each framed.
Transcript serveMessages(const std::vector<std::string>& bodies, const Options& options);

}  // namespace lsp::testing
