#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/fs.h"

namespace lsp {

struct Options {
  size_t messageLimit = platform::kMaxReadBytes;  // larger messages are refused
  bool trace = false;                             // log every message's method on the log
  platform::FileSystem* fs = nullptr;             // the machine's when null
};

class Server;

// One client's session, message by message: what serve() does with each
// message it reads.
class Session {
 public:
  Session(std::ostream& out, std::ostream& log, const Options& options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Handles one message body (its header already read): responses and
  // notifications go to `out` before it returns. The exit status once the
  // message was `exit`.
  std::optional<int> handle(const std::string& body);

 private:
  std::unique_ptr<Server> server_;
};

// Serves the language server protocol: messages from `in`, responses and
// notifications to `out` (nothing else), log lines to `log`, until `exit` or
// the end of `in`. Returns the exit status: 0 for `exit` after `shutdown`,
// 1 otherwise.
int serve(std::istream& in, std::ostream& out, std::ostream& log, const Options& options = {});

}  // namespace lsp
