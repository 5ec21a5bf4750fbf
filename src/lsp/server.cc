/*
 * Runs a language server session in one thread of control: a message is read, checked, handled and
 * answered before the next is looked at. Messages with an id go to request(), whose result or
 * failure becomes the response; the others go to notify(), which answers nothing but may publish
 * diagnostics. Document texts live in the workspace, and the handlers turn the client's positions
 * into byte offsets with the encoding agreed in initialize. That request must come first, and
 * after shutdown just exit has an effect on the session's course.
 */
#include "lsp/server.h"

#include <functional>
#include <map>
#include <set>

#include "lsp/assist.h"
#include "lsp/formatting.h"
#include "lsp/framing.h"
#include "lsp/symbols.h"
#include "lsp/uri.h"
#include "lsp/workspace.h"

namespace lsp {

namespace {

// The protocol's error codes.
enum Code {
  // The first four values are defined by JSON-RPC 2.0, the rest by the language server protocol.
  // Clients act on the numbers, so they are fixed.
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
  kRequestCancelled = -32800,
};

// A failed request: its error code and message.
struct Failure {
  int code;
  std::string message;
};

using Reply = std::variant<Json, Failure>;

// Null when `j` is not an object or lacks the key, which lets callers probe malformed input
// without exceptions. A key holding JSON null still gives a pointer. The pointer leads into `j`
// and is valid no longer than it.
const Json* member(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// A value of another type counts as absent.
std::optional<std::string> stringAt(const Json& j, const char* key) {
  const Json* m = member(j, key);
  if (m == nullptr || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

// The JSON parser stores non-negative integers as unsigned, so -1 and 1.5 are refused here.
// 4294967296 is refused too, where the narrowing get would have turned it into 0.
std::optional<uint32_t> unsignedAt(const Json& j, const char* key) {
  const Json* m = member(j, key);
  if (m == nullptr || !m->is_number_unsigned() || m->get<uint64_t>() > UINT32_MAX) return std::nullopt;
  return m->get<uint32_t>();
}

std::optional<Pos> posAt(const Json& j, const char* key) {
  const Json* m = member(j, key);
  if (m == nullptr) return std::nullopt;
  auto line = unsignedAt(*m, "line");
  auto character = unsignedAt(*m, "character");
  if (!line || !character) return std::nullopt;
  return Pos{*line, *character};
}

// Invalid UTF-8 is replaced instead of throwing, so document text with broken bytes can still be
// sent. The result also serves as the key for cancelled ids: the number 1 and the string "1" give
// different texts and stay apart.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

class Server {
 public:
  Server(std::ostream& out, std::ostream& log, const Options& options)
      : out_(out),
        log_(log),
        options_(options),
        workspace_(options.fs != nullptr ? *options.fs : platform::osFileSystem(), Encoding::Utf16) {}

  // Broken and oversized messages are answered with a null id, since their own id was not read,
  // and the loop goes on with the next message. Only exit or the end of the input leaves it.
  int run(std::istream& in) {
    while (true) {
      Incoming m = readMessage(in, options_.messageLimit);
      switch (m.kind) {
        case Incoming::Kind::End: logLine("input ended before exit"); return 1;
        case Incoming::Kind::BadHeader:
          fail(nullptr, {kParseError, "message header without a valid Content-Length"});
          continue;
        case Incoming::Kind::TooLarge:
          fail(nullptr,
               {kInvalidRequest, "message of " + std::to_string(m.length) + " bytes is larger than the limit of " +
                                     std::to_string(options_.messageLimit) + " bytes"});
          continue;
        case Incoming::Kind::Message: break;
      }
      if (auto status = handleBody(m.body)) return *status;
    }
  }

  // One message body; an exit status when it was `exit`.
  std::optional<int> handleBody(const std::string& body) {
    // With exceptions turned off, a syntax error comes back as a discarded value.
    Json msg = Json::parse(body, nullptr, false);
    if (msg.is_discarded()) {
      fail(nullptr, {kParseError, "message is not valid JSON"});
      return {};
    }
    return handle(msg);
  }

 private:
  // One message; an exit status when it was `exit`.
  std::optional<int> handle(const Json& msg) {
    const Json* id = member(msg, "id");
    // An id that is null, fractional or of another type is treated as missing, so a message that
    // is otherwise valid is handled as a notification and gets no response.
    if (id != nullptr && !id->is_string() && !id->is_number_integer()) id = nullptr;
    auto method = stringAt(msg, "method");
    auto version = stringAt(msg, "jsonrpc");
    // An absent version compares unequal to "2.0", so it is refused as well.
    if (!msg.is_object() || !method || version != "2.0") {
      // A response from the client (to nothing we asked) is not answered.
      if (msg.is_object() && method == std::nullopt && (member(msg, "result") || member(msg, "error"))) return {};
      fail(id, {kInvalidRequest, "not a JSON-RPC 2.0 request or notification"});
      return {};
    }
    if (options_.trace) logLine("received " + *method);
    const Json* p = member(msg, "params");
    // Absent params become an empty object, and the handlers then report the particular member
    // they miss.
    const Json params = p != nullptr ? *p : Json::object();
    if (id == nullptr) {
      // Handled ahead of notify(), which drops messages before initialize and after shutdown; exit
      // has to work in both states.
      if (*method == "exit") return shutdown_ ? 0 : 1;
      notify(*method, params);
      return {};
    }
    Json requestId = *id;
    // Requests run to their end before more input is read, so a cancellation counts only if it
    // came before its request. Erasing the entry lets a later request use the same id.
    if (cancelled_.erase(dump(requestId)) != 0) {
      fail(&requestId, {kRequestCancelled, "request cancelled"});
      return {};
    }
    Reply reply = request(*method, params);
    if (auto* f = std::get_if<Failure>(&reply)) {
      fail(&requestId, *f);
    } else {
      send(Json{{"jsonrpc", "2.0"}, {"id", requestId}, {"result", std::get<Json>(reply)}});
    }
    return {};
  }

  // The order of the checks sets the answers: before initialize everything else gets "not
  // initialized", and after shutdown a second shutdown is refused like other requests. A repeated
  // initialize reaches its own check.
  Reply request(const std::string& method, const Json& params) {
    if (method == "initialize") return initialize(params);
    if (!initialized_) return Failure{kServerNotInitialized, "the server is not initialized"};
    if (shutdown_) return Failure{kInvalidRequest, "the server is shutting down"};
    if (method == "shutdown") {
      shutdown_ = true;
      return Json(nullptr);
    }
    if (method == "textDocument/definition") return definition(params);
    if (method == "textDocument/completion" || method == "textDocument/hover") {
      auto where = located(params);
      if (auto* f = std::get_if<Failure>(&where)) return *f;
      auto [path, offset] = std::get<std::pair<std::string, size_t>>(where);
      // located() has already made sure that the document is open, so its text can be
      // dereferenced.
      const std::string& text = *workspace_.text(path);
      if (method == "textDocument/completion") return completion(text, offset, workspace_.connections());
      return hover(text, offset, encoding_, workspace_.connections(), std::string(platform::baseName(path)));
    }
    if (method == "textDocument/formatting") {
      auto path = openDocument(params);
      if (auto* f = std::get_if<Failure>(&path)) return *f;
      auto edits = formattingEdits(*workspace_.text(std::get<std::string>(path)), encoding_);
      if (!edits) return Failure{kRequestFailed, "the document has syntax errors"};
      return *edits;
    }
    if (method == "textDocument/documentSymbol") {
      auto path = openDocument(params);
      if (auto* f = std::get_if<Failure>(&path)) return *f;
      return documentSymbols(*workspace_.text(std::get<std::string>(path)), encoding_);
    }
    return Failure{kMethodNotFound, "unknown method " + method};
  }

  // Nothing here can be answered, so problems go to the log. Cancellations are taken in any state;
  // the rest is dropped silently before initialize and after shutdown.
  void notify(const std::string& method, const Json& params) {
    if (method == "$/cancelRequest") {
      if (const Json* id = member(params, "id")) cancelled_.insert(dump(*id));
      return;
    }
    if (!initialized_ || shutdown_) return;
    if (method == "initialized") {
      publish({});
    } else if (method == "workspace/didChangeWatchedFiles") {
      didChangeWatchedFiles(params);
    } else if (method == "textDocument/didOpen") {
      didOpen(params);
    } else if (method == "textDocument/didChange") {
      didChange(params);
    } else if (method == "textDocument/didSave") {
      if (auto path = documentPath(params)) publish({*path});
    } else if (method == "textDocument/didClose") {
      if (auto path = documentPath(params)) {
        workspace_.close(*path);
        // Closing comes first, so that the new diagnostics no longer rest on the open document's
        // text.
        publish({*path});
      }
    } else if (method.rfind("$/", 0) != 0) {
      logLine("ignored notification " + method);
    }
  }

  Reply initialize(const Json& params) {
    if (initialized_) return Failure{kInvalidRequest, "initialize was already received"};
    Encoding encoding = Encoding::Utf16;
    const Json* caps = member(params, "capabilities");
    const Json* general = caps != nullptr ? member(*caps, "general") : nullptr;
    const Json* offered = general != nullptr ? member(*general, "positionEncodings") : nullptr;
    if (offered != nullptr && offered->is_array()) {
      bool utf8 = false, utf32 = false;
      for (const auto& e : *offered) {
        utf8 = utf8 || e == "utf-8";
        utf32 = utf32 || e == "utf-32";
      }
      // The server's preference decides, not the order of the client's list: an offer of utf-16
      // and utf-32 yields utf-32. UTF-16 is the protocol's default when nothing usable is offered.
      encoding = utf8 ? Encoding::Utf8 : utf32 ? Encoding::Utf32 : Encoding::Utf16;
    }
    // The workspace and this class each keep the encoding, and both must be set alike. Otherwise
    // published ranges and the positions in requests would count in different units.
    workspace_.setEncoding(encoding);
    encoding_ = encoding;
    // Only the first workspace folder is used. If it gives no path, rootUri is tried, then
    // rootPath, which is taken as a plain path and not as a URI.
    std::optional<std::string> folder;
    const Json* folders = member(params, "workspaceFolders");
    if (folders != nullptr && folders->is_array() && !folders->empty()) {
      if (auto uri = stringAt((*folders)[0], "uri")) folder = pathOf(*uri);
    }
    if (!folder) {
      if (auto uri = stringAt(params, "rootUri")) folder = pathOf(*uri);
    }
    if (!folder) folder = stringAt(params, "rootPath");
    if (folder) {
      workspace_.setFolder(*folder);
      logLine("servers folder: " + *workspace_.root());
    }
    initialized_ = true;
    Json caps2 = Json::object();
    caps2["positionEncoding"] = encodingName(encoding);
    // Change kind 2 asks for incremental edits, the ranges that didChange() applies. Saves come
    // without the text, because the open document already holds it.
    caps2["textDocumentSync"] = {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}};
    caps2["definitionProvider"] = true;
    caps2["documentSymbolProvider"] = true;
    caps2["completionProvider"] = Json::object();
    caps2["hoverProvider"] = true;
    caps2["documentFormattingProvider"] = true;
    return Json{{"capabilities", caps2}, {"serverInfo", {{"name", "tarnwick-linter"}}}};
  }

  // For notifications: the reason for a missing path goes to the log, as there is no response to
  // carry it. openDocument() is the counterpart for requests.
  std::optional<std::string> documentPath(const Json& params) {
    const Json* doc = member(params, "textDocument");
    auto uri = doc != nullptr ? stringAt(*doc, "uri") : std::nullopt;
    if (!uri) {
      logLine("a document notification without textDocument.uri");
      return std::nullopt;
    }
    auto path = pathOf(*uri);
    if (!path) logLine("not a file URI: " + *uri);
    return path;
  }

  void didOpen(const Json& params) {
    auto path = documentPath(params);
    auto text = stringAt(*member(params, "textDocument"), "text");
    if (!path || !text) {
      if (path) logLine("didOpen without text");
      return;
    }
    workspace_.open(*path, std::move(*text));
    publish({*path});
  }

  void didChange(const Json& params) {
    auto path = documentPath(params);
    if (!path) return;
    // Points at the workspace's own text, so the edits below take effect in place.
    std::string* text = workspace_.mutableText(*path);
    if (text == nullptr) {
      logLine("didChange of a document that is not open: " + *path);
      return;
    }
    const Json* changes = member(params, "contentChanges");
    if (changes == nullptr || !changes->is_array()) {
      logLine("didChange without contentChanges");
      return;
    }
    // Changes apply in order, each range counting in the text the previous one left. After
    // inserting "x" at 0:1 in "ab", position 0:2 lies between "x" and "b".
    for (const auto& change : *changes) {
      auto newText = stringAt(change, "text");
      if (!newText) {
        logLine("a content change without text");
        break;
      }
      // A change without a range carries the whole new text.
      if (member(change, "range") == nullptr) {
        *text = std::move(*newText);
        continue;
      }
      const Json& range = *member(change, "range");
      auto start = posAt(range, "start");
      auto end = posAt(range, "end");
      size_t from = 0, to = 0;
      bool inside = start && end;
      if (inside) {
        auto f = offsetOf(*text, *start, encoding_);
        auto t = offsetOf(*text, *end, encoding_);
        // A range that ends before it starts is refused, since to - from below would wrap around.
        // Equal ends are a plain insertion.
        inside = f && t && *f <= *t;
        from = f.value_or(0);
        to = t.value_or(0);
      }
      if (!inside) {
        logLine("a content change outside the document " + *path + "; later changes dropped");
        // Later ranges assume this change was made, so applying them would damage the text. Those
        // already applied stay and are still published.
        break;
      }
      text->replace(from, to - from, *newText);
    }
    // Edits one character at a time leave a string's spare room to grow.
    if (text->capacity() > 2 * text->size() + 64) text->shrink_to_fit();
    // One publication covers the whole batch of changes.
    publish({*path});
  }

  // Files on disk changed: each is read again, even when its size and time
  // look the same as before.
  void didChangeWatchedFiles(const Json& params) {
    const Json* changes = member(params, "changes");
    if (changes != nullptr && changes->is_array()) {
      for (const auto& change : *changes) {
        auto uri = stringAt(change, "uri");
        auto path = uri ? pathOf(*uri) : std::nullopt;
        if (path) workspace_.changedOnDisk(*path);
      }
    }
    // Runs once after all paths are marked, so a batch of changes costs one pass.
    publish({});
  }

  // The path of the open document a request names, or the failure.
  std::variant<std::string, Failure> openDocument(const Json& params) {
    const Json* doc = member(params, "textDocument");
    auto uri = doc != nullptr ? stringAt(*doc, "uri") : std::nullopt;
    if (!uri) return Failure{kInvalidParams, "textDocument.uri is required"};
    auto path = pathOf(*uri);
    // A URI that gives no path and a document that is not open get the same answer.
    if (!path || !workspace_.isOpen(*path)) return Failure{kInvalidParams, "unknown document " + *uri};
    return *path;
  }

  // The document and position a position request names, or the failure.
  std::variant<std::pair<std::string, size_t>, Failure> located(const Json& params) {
    auto path = openDocument(params);
    if (auto* f = std::get_if<Failure>(&path)) return *f;
    auto pos = posAt(params, "position");
    if (!pos) return Failure{kInvalidParams, "position is required"};
    const std::string* text = workspace_.text(std::get<std::string>(path));
    // The offset counts bytes in the text as it now stands, so it is good only until the next
    // edit. A position such as 7:0 in a three-line document has none and becomes the failure
    // below.
    auto offset = offsetOf(*text, *pos, encoding_);
    if (!offset) {
      return Failure{kInvalidParams, "position " + std::to_string(pos->line) + ":" + std::to_string(pos->character) +
                                         " is outside the document"};
    }
    return std::make_pair(std::get<std::string>(path), *offset);
  }

  // From a duplicate's diagnostic to where the first definition is.
  Reply definition(const Json& params) {
    // Looks through the diagnostics already published for the document instead of linting again.
    // The first one that covers the position and has related information wins, and its first
    // related location is the answer.
    auto where = located(params);
    if (auto* f = std::get_if<Failure>(&where)) return *f;
    auto [path, offset] = std::get<std::pair<std::string, size_t>>(where);
    const std::string& text = *workspace_.text(path);
    for (const auto& d : workspace_.published(path)) {
      const Json* related = member(d, "relatedInformation");
      if (related == nullptr || related->empty()) continue;
      auto start = offsetOf(text, *posAt(d["range"], "start"), encoding_);
      auto end = offsetOf(text, *posAt(d["range"], "end"), encoding_);
      // The end counts as inside, so a cursor just behind the last character still matches: for
      // 0:14-0:21, character 21 does.
      if (start && end && *start <= offset && offset <= *end) return (*related)[0]["location"];
    }
    // Finding nothing is a successful reply with a null result, not a failure.
    return Json(nullptr);
  }

  void publish(const std::vector<std::string>& paths) {
    for (auto& params : workspace_.diagnose(paths)) {
      send(Json{{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", std::move(params)}});
    }
  }

  // A null pointer becomes a JSON null id, for messages whose id could not be determined. Each
  // failure is logged as well as sent.
  void fail(const Json* id, const Failure& f) {
    logLine("error " + std::to_string(f.code) + ": " + f.message);
    send(Json{{"jsonrpc", "2.0"},
              {"id", id != nullptr ? *id : Json(nullptr)},
              {"error", {{"code", f.code}, {"message", f.message}}}});
  }

  // All output passes through here, which keeps every message framed and flushed, with nothing in
  // between.
  void send(const Json& msg) { writeMessage(out_, dump(msg)); }
  void logLine(const std::string& line) { log_ << "lsp: " << line << "\n" << std::flush; }

  std::ostream& out_;
  std::ostream& log_;
  // A copy, but the file system it may point to is not owned and must outlive the server.
  Options options_;
  Workspace workspace_;
  // Must equal the workspace's encoding; both start as UTF-16.
  Encoding encoding_ = Encoding::Utf16;
  // Once set, neither this flag nor the next is cleared, so a session cannot be started over.
  bool initialized_ = false;
  bool shutdown_ = false;
  std::set<std::string> cancelled_;  // ids (as JSON texts) of requests cancelled before they came
};

Session::Session(std::ostream& out, std::ostream& log, const Options& options)
    : server_(std::make_unique<Server>(out, log, options)) {}

// Defined here because deleting the Server needs its full type, which the header only declares.
Session::~Session() = default;

// Skips the framing, and with it the size limit, which is applied while a message is read from a
// stream.
std::optional<int> Session::handle(const std::string& body) { return server_->handleBody(body); }

int serve(std::istream& in, std::ostream& out, std::ostream& log, const Options& options) {
  Server server(out, log, options);
  return server.run(in);
}

}  // namespace lsp
