/*
 * Runs the language server on in-memory files and compares its whole output, message by message,
 * with JSON text written out by hand. Small builders turn ids, ranges and URIs into the exact
 * bytes of requests and expected replies, so member order and spacing count as much as values. The
 * parameterized cases feed one complete input through serveMessages or serveText, each with a
 * fresh file system, and check the exit status too. The Session test hands messages over one at a
 * time and drains the output between them, which ties each published message to the event that
 * caused it.
 */
#include "lsp/server.h"

#include <gtest/gtest.h>

#include <sstream>

#include "lsp/framing.h"
#include "lsp/transcript.h"
#include "lsp/uri.h"
#include "testsupport/memory_fs.h"

namespace lsp {
namespace {

using testing::frame;
using testing::serveMessages;
using testing::serveText;

// Takes a path relative to /w, the root that initialize names. Going through native and uriOf
// gives the spelling that the platform's own paths lead to, so the expected texts aren't tied to
// one path separator.
std::string uri(const std::string& rel) { return uriOf(testsupport::native("/w/" + rel)); }

// params is pasted in as raw text and must already be valid JSON, such as "null" for shutdown;
// nothing is escaped. The id is written as a number, so a case that needs a string id, such as
// StringIds, spells its message out.
std::string request(int id, const std::string& method, const std::string& params = "{}") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" + params + "}";
}

// The missing id is what makes this a notification, to which no reply is due. In UnknownMethod the
// request with id 4 gets an error, while the unknown notification beside it adds nothing to the
// expected output.
std::string notification(const std::string& method, const std::string& params = "{}") {
  return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + "}";
}

// The id is 1 each time, which is why initialized expects id 1 and why SecondInitialize gets its
// error under that same id. encodings is a JSON array as text, such as ["utf-16","utf-8"].
std::string initialize(const std::string& encodings = "") {
  // Without encodings the whole general member is left out and capabilities becomes {}. That
  // stands for a client that states no preference, and the reply is then expected to say utf-16.
  std::string general = encodings.empty() ? "" : R"("general":{"positionEncodings":)" + encodings + "}";
  return request(1, "initialize",
                 R"({"rootUri":")" + uriOf(testsupport::native("/w")) + R"(","capabilities":{)" + general + "}}");
}

// The expected reply to initialize, not the client's notification of the same name, which the
// Session test builds with notification. Only the encoding varies: utf-8 or utf-32 is expected
// when offered beside utf-16, even though utf-16 comes first in the list.
std::string initialized(const std::string& encoding = "utf-16") {
  // The comparison is on text, so adding a capability to the server's reply, or moving one, fails
  // every case that expects this message until the literal follows.
  return R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{"positionEncoding":")" + encoding +
         R"(","textDocumentSync":{"openClose":true,"change":2,"save":{"includeText":false}},)"
         R"("definitionProvider":true,"documentSymbolProvider":true,"completionProvider":{},"hoverProvider":true,)"
         R"("documentFormattingProvider":true},)"
         R"("serverInfo":{"name":"tarnwick-linter"}}})";
}

// value is JSON text. A lookup that finds nothing is expected as result(6, "null"), which is a
// reply with a null result and neither an error nor silence.
std::string result(int id, const std::string& value) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" + value + "}";
}

// Unlike in request, the id is a string, because it is pasted in as JSON: "4" gives the number 4,
// and "null" is for messages that yield no id, such as broken JSON, an array or a bad header.
// message is not escaped, so it must hold no quote or backslash.
std::string error(const std::string& id, int code, const std::string& message) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) + R"(,"message":")" +
         message + R"("}})";
}

// textJson is a JSON string literal with its own quotes and escapes: in the raw strings of the
// cases, \n is two characters that become a newline only when the server decodes the message. Each
// open in the cases leads to a publish for that document, with an empty list when nothing is
// wrong.
std::string didOpen(const std::string& rel, const std::string& textJson) {
  return notification("textDocument/didOpen", R"({"textDocument":{"uri":")" + uri(rel) +
                                                  R"(","languageId":"hcl","version":1,"text":)" + textJson + "}}");
}

// Both numbers are zero-based, and character counts units of the negotiated encoding. For
// kEmojiDuplicate under utf-16, 0:14 is the label's opening quote and 0:15 the S after it.
std::string position(const std::string& rel, int line, int character) {
  return R"({"textDocument":{"uri":")" + uri(rel) + R"("},"position":{"line":)" + std::to_string(line) +
         R"(,"character":)" + std::to_string(character) + "}}";
}

// The end is exclusive. In server "sql01" {} the label with its quotes fills characters 7 to 13,
// which is written range(0, 7, 0, 14).
std::string range(int l1, int c1, int l2, int c2) {
  return R"({"start":{"line":)" + std::to_string(l1) + R"(,"character":)" + std::to_string(c1) + R"(},"end":{"line":)" +
         std::to_string(l2) + R"(,"character":)" + std::to_string(c2) + "}}";
}

// diagnostics is the inside of the array: one object or nothing. An empty list is still a message
// of its own, since it tells the client to drop what it showed for that file before.
std::string publish(const std::string& rel, const std::string& diagnostics) {
  return R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":")" + uri(rel) +
         R"(","diagnostics":[)" + diagnostics + "]}}";
}

// at is the range of the repeated label in the file being published, while firstRel and firstRange
// point to the definition that counts as first. key is the form the server reports: the emoji
// document says SQL01 and sql01 is expected, so keys that differ only in case collide.
std::string duplicate(const std::string& at, const std::string& key, const std::string& firstRel,
                      const std::string& firstRange) {
  return R"({"range":)" + at +
         R"(,"severity":1,"code":"duplicate-key","source":"tarnwick","message":"duplicate key: ')" + key +
         R"('","relatedInformation":[{"location":{"uri":")" + uri(firstRel) + R"(","range":)" + firstRange +
         R"(},"message":"first defined here"}]})";
}

// Id 9 stays clear of 1 and of 4 to 7, which the other requests use, so the reply to shutdown
// cannot be mistaken for another one.
const std::string kShutdown = request(9, "shutdown", "null");
// As a notification it adds no expected message. Its effect shows in the exit status alone.
const std::string kExit = notification("exit");
const std::string kShutdownResult = result(9, "null");

// One run of the server: what goes in, what must come out and the exit status. The constructor's
// defaults let a row stop after out, which then means status 0 and no raw input.
struct Case {
  Case(const char* n, std::vector<std::string> i, std::vector<std::string> o, int s = 0, std::string r = {})
      : name(n), in(std::move(i)), out(std::move(o)), status(s), raw(std::move(r)) {}
  const char* name;
  std::vector<std::string> in;  // message bodies, or framed text when `raw` is set
  std::vector<std::string> out;
  // The cases expect 0 when exit follows an accepted shutdown. Exit alone gives 1, and so does
  // input that ends after shutdown without an exit.
  int status = 0;
  std::string raw;      // framed input used instead of `in`
  // The constructor does not take this, so each row of the table runs with 4096.
  // MessageOverTheLimit depends on it twice: its body of 5000 bytes must exceed the limit, and its
  // expected error names 4096 outright.
  size_t limit = 4096;  // message size limit
};

class Transcripts : public ::testing::TestWithParam<Case> {};

// Both files exist before the server starts, so a document opened as servers/b/c.hcl can clash
// with a.hcl although a.hcl is only on disk. Their keys, sql01 and x, differ, so neither is a
// duplicate until a case opens a document with other text.
TEST_P(Transcripts, AnswersWithTheWholeExpectedMessages) {
  const Case& c = GetParam();
  testsupport::MemoryFs fs;
  fs.write("/w/servers/a.hcl", "server \"sql01\" {}\n");
  fs.write("/w/servers/b/c.hcl", "server \"x\" {}\n");
  Options options;
  // Only the address is stored, so fs has to outlive the run. Both are locals of this test, which
  // keeps one case's files out of the next.
  options.fs = &fs;
  options.messageLimit = c.limit;
  // raw wins whenever it is not empty. The two framing cases need it because frame writes a
  // correct length for its body, so serveMessages can't produce a header without a length.
  testing::Transcript t = c.raw.empty() ? serveMessages(c.in, options) : serveText(c.raw, options);
  // Whole lists are compared, so a missing, extra or reordered message fails as well. The server's
  // log is not checked, only printed with a failure.
  EXPECT_EQ(t.out, c.out) << t.log;
  EXPECT_EQ(t.status, c.status);
}

const std::string kEmojiDuplicate = R"("/*\ud83d\ude00\u0301*/server \"SQL01\" {}\n")";

// The lambda at the end makes each row's name a test name, so names must be unique and made of
// letters and digits. Messages stand in the order they are sent and expected. In
// FirstDefinitionChangesRepublishesTheOtherFile, one edit of a.hcl yields two messages: an empty
// list for a.hcl, then one for c.hcl, whose duplicate is gone. In CancelledBeforeItCame the
// cancelled shutdown doesn't count as one, so request 5 still gets its result instead of the
// shutting-down error.
INSTANTIATE_TEST_SUITE_P(
    Server, Transcripts,
    ::testing::Values(
        Case{"ShutdownThenExit", {initialize(), kShutdown, kExit}, {initialized(), kShutdownResult}, 0},
        Case{"ExitWithoutShutdown", {initialize(), kExit}, {initialized()}, 1},
        Case{"InputEndsBeforeExit", {initialize(), kShutdown}, {initialized(), kShutdownResult}, 1},
        Case{"OffersUtf8",
             {initialize(R"(["utf-16","utf-8"])"), kShutdown, kExit},
             {initialized("utf-8"), kShutdownResult}},
        Case{"OffersUtf32",
             {initialize(R"(["utf-16","utf-32"])"), kShutdown, kExit},
             {initialized("utf-32"), kShutdownResult}},
        Case{"OffersOnlyUtf16", {initialize(R"(["utf-16"])"), kShutdown, kExit}, {initialized(), kShutdownResult}},
        Case{"InvalidJson",
             {initialize(), "{\"jsonrpc\":\"2.0\",", kShutdown, kExit},
             {initialized(), error("null", -32700, "message is not valid JSON"), kShutdownResult}},
        Case{"NotJsonRpc",
             {initialize(), R"({"id":4,"method":"shutdown"})", R"([1,2])", kShutdown, kExit},
             {initialized(), error("4", -32600, "not a JSON-RPC 2.0 request or notification"),
              error("null", -32600, "not a JSON-RPC 2.0 request or notification"), kShutdownResult}},
        Case{
            "UnknownMethod",
            {initialize(), request(4, "workspace/frobnicate"), notification("workspace/frobnicated"), kShutdown, kExit},
            {initialized(), error("4", -32601, "unknown method workspace/frobnicate"), kShutdownResult}},
        Case{"RequestBeforeInitialize",
             {request(4, "shutdown"), initialize(), kShutdown, kExit},
             {error("4", -32002, "the server is not initialized"), initialized(), kShutdownResult}},
        Case{"SecondInitialize",
             {initialize(), initialize(), kShutdown, kExit},
             {initialized(), error("1", -32600, "initialize was already received"), kShutdownResult}},
        Case{"RequestAfterShutdown",
             {initialize(), kShutdown, request(4, "textDocument/definition", position("servers/a.hcl", 0, 0)), kExit},
             {initialized(), kShutdownResult, error("4", -32600, "the server is shutting down")}},
        Case{"StringIds",
             {initialize(), R"({"jsonrpc":"2.0","id":"s-1","method":"shutdown"})", kExit},
             {initialized(), R"({"jsonrpc":"2.0","id":"s-1","result":null})"}},
        Case{"UnknownDocument",
             {initialize(), request(4, "textDocument/definition", position("servers/a.hcl", 0, 0)), kShutdown, kExit},
             {initialized(), error("4", -32602, "unknown document " + uri("servers/a.hcl")), kShutdownResult}},
        Case{"PositionsOutsideTheDocument",
             {initialize(), didOpen("servers/a.hcl", R"("server \"sql01\" {}\n")"),
              request(4, "textDocument/definition", position("servers/a.hcl", 0, 19)),
              request(5, "textDocument/definition", position("servers/a.hcl", 2, 0)),
              request(6, "textDocument/definition", position("servers/a.hcl", 1, 0)),
              request(7, "textDocument/definition", R"({"textDocument":{"uri":")" + uri("servers/a.hcl") + R"("}})"),
              kShutdown, kExit},
             {initialized(), publish("servers/a.hcl", ""), error("4", -32602, "position 0:19 is outside the document"),
              error("5", -32602, "position 2:0 is outside the document"), result(6, "null"),
              error("7", -32602, "position is required"), kShutdownResult}},
        Case{"CancelledBeforeItCame",
             {initialize(), notification("$/cancelRequest", R"({"id":4})"), request(4, "shutdown"),
              request(5, "shutdown"), kExit},
             {initialized(), error("4", -32800, "request cancelled"), result(5, "null")}},
        Case{"MessageOverTheLimit",
             {},
             {initialized(), error("null", -32600, "message of 5000 bytes is larger than the limit of 4096 bytes"),
              kShutdownResult},
             0,
             frame(initialize()) + "Content-Length: 5000\r\n\r\n" + std::string(5000, ' ') + frame(kShutdown) +
                 frame(kExit)},
        Case{"HeaderWithoutLength",
             {},
             {initialized(), error("null", -32700, "message header without a valid Content-Length"), kShutdownResult},
             0,
             frame(initialize()) + "Content-Type: x\r\n\r\n" + frame(kShutdown) + frame(kExit)},
        Case{"DuplicateAcrossFilesBehindAnEmoji",
             {initialize(), didOpen("servers/b/c.hcl", kEmojiDuplicate),
              request(4, "textDocument/definition", position("servers/b/c.hcl", 0, 15)), kShutdown, kExit},
             {initialized(),
              publish("servers/b/c.hcl", duplicate(range(0, 14, 0, 21), "sql01", "servers/a.hcl", range(0, 7, 0, 14))),
              result(4, R"({"uri":")" + uri("servers/a.hcl") + R"(","range":)" + range(0, 7, 0, 14) + "}"),
              kShutdownResult}},
        Case{"DuplicateInUtf8",
             {initialize(R"(["utf-8"])"), didOpen("servers/b/c.hcl", kEmojiDuplicate), kShutdown, kExit},
             {initialized("utf-8"),
              publish("servers/b/c.hcl", duplicate(range(0, 17, 0, 24), "sql01", "servers/a.hcl", range(0, 7, 0, 14))),
              kShutdownResult}},
        Case{"DuplicateInUtf32",
             {initialize(R"(["utf-32"])"), didOpen("servers/b/c.hcl", kEmojiDuplicate), kShutdown, kExit},
             {initialized("utf-32"),
              publish("servers/b/c.hcl", duplicate(range(0, 13, 0, 20), "sql01", "servers/a.hcl", range(0, 7, 0, 14))),
              kShutdownResult}},
        Case{"FirstDefinitionChangesRepublishesTheOtherFile",
             {initialize(), didOpen("servers/b/c.hcl", R"("server \"sql01\" {}\n")"),
              didOpen("servers/a.hcl", R"("server \"sql01\" {}\n")"),
              notification("textDocument/didChange", R"({"textDocument":{"uri":")" + uri("servers/a.hcl") +
                                                         R"(","version":2},"contentChanges":[{"range":)" +
                                                         range(0, 8, 0, 13) + R"(,"text":"other"}]})"),
              kShutdown, kExit},
             {initialized(),
              publish("servers/b/c.hcl", duplicate(range(0, 7, 0, 14), "sql01", "servers/a.hcl", range(0, 7, 0, 14))),
              publish("servers/a.hcl", ""), publish("servers/a.hcl", ""), publish("servers/b/c.hcl", ""),
              kShutdownResult}},
        Case{
            "DocumentSymbols",
            {initialize(),
             didOpen(
                 "servers/a.hcl",
                 R"("/*\u00e9*/server \"a\\\\b\" {\n}\nag_name {\n\tdomain = \"corp\"\n\tname = \"ag1\"\n\tdisplay_name = \"AG\"\n}\n")"),
             request(4, "textDocument/documentSymbol", R"({"textDocument":{"uri":")" + uri("servers/a.hcl") + R"("}})"),
             request(5, "textDocument/documentSymbol", R"({"textDocument":{"uri":")" + uri("servers/z.hcl") + R"("}})"),
             kShutdown, kExit},
            {initialized(), publish("servers/a.hcl", ""),
             result(4, R"([{"name":"a\\b","detail":"server","kind":5,"range":)" + range(0, 5, 1, 1) +
                           R"(,"selectionRange":)" + range(0, 12, 0, 18) +
                           R"(},{"name":"ag1","detail":"ag_name in corp","kind":20,"range":)" + range(2, 0, 6, 1) +
                           R"(,"selectionRange":)" + range(2, 0, 2, 7) + "}]"),
             error("5", -32602, "unknown document " + uri("servers/z.hcl")), kShutdownResult}},
        Case{
            "CompletionAndHover",
            {initialize(), didOpen("servers/a.hcl", R"("server \"a\" {\n  server = \"h\"\n  \n}\n\n")"),
             request(4, "textDocument/completion", position("servers/a.hcl", 2, 2)),
             request(5, "textDocument/hover", position("servers/a.hcl", 1, 4)),
             request(6, "textDocument/hover", position("servers/a.hcl", 1, 12)),
             request(7, "textDocument/completion", position("servers/a.hcl", 4, 0)), kShutdown, kExit},
            {initialized(), publish("servers/a.hcl", ""),
             result(
                 4,
                 R"([{"label":"display_name","kind":10,"detail":"text","documentation":{"kind":"markdown","value":"`display_name` (text)\n\nThe name the monitoring product shows for this entry."},"insertText":"display_name = "},)"
                 R"({"label":"key","kind":10,"detail":"text","documentation":{"kind":"markdown","value":"`key` (text)\n\nThe key the entry is known by; the block's label when absent."},"insertText":"key = "},)"
                 R"({"label":"tags","kind":10,"detail":"list of text","documentation":{"kind":"markdown","value":"`tags` (list of text)\n\nThe entry's tags; a server block's tags replace those of the defaults."},"insertText":"tags = "},)"
                 R"({"label":"credential","kind":10,"detail":"text","documentation":{"kind":"markdown","value":"`credential` (text)\n\nThe name of the stored credential to log in with; a server block without one takes that of the defaults."},"insertText":"credential = "},)"
                 R"({"label":"ignore_backups","kind":10,"detail":"boolean","documentation":{"kind":"markdown","value":"`ignore_backups` (boolean)\n\nWhether missing backups of the server are ignored; else the defaults' value, else false."},"insertText":"ignore_backups = "},)"
                 R"({"label":"ignore_backups_list","kind":10,"detail":"list of text","documentation":{"kind":"markdown","value":"`ignore_backups_list` (list of text)\n\nDatabases whose backups are ignored; else the defaults' list."},"insertText":"ignore_backups_list = "},)"
                 R"({"label":"alias","kind":10,"detail":"boolean","documentation":{"kind":"markdown","value":"`alias` (boolean)\n\nWhether the entry is another name for a server; false when absent."},"insertText":"alias = "}])"),
             result(
                 5,
                 R"({"contents":{"kind":"markdown","value":"`server` (text)\n\nThe connection name: the computer, and the instance after a backslash."},"range":)" +
                     range(1, 2, 1, 8) + "}"),
             result(6, "null"),
             result(
                 7,
                 R"([{"label":"server","kind":15,"detail":"server block","insertTextFormat":2,"insertText":"server \"${1:key}\" {\n  server = \"${2:host}\"\n}"},)"
                 R"({"label":"defaults","kind":15,"detail":"defaults block","insertTextFormat":2,"insertText":"defaults {\n  $0\n}"},)"
                 R"({"label":"ag_name","kind":15,"detail":"availability group","insertTextFormat":2,"insertText":"ag_name {\n  domain = \"$1\"\n  name = \"$2\"\n  display_name = \"$3\"\n}"}])"),
             kShutdownResult}},
        Case{
            "ResolvedEntryAndValuesUsedElsewhere",
            {initialize(),
             didOpen("servers/a.hcl", R"("defaults {\n  credential = \"svc\"\n  tags = [\"t1\"]\n}\n)"
                                      R"(server \"x\" {\n  server = \"h\\\\i\"\n  tags = [\"t2\", \"t1\"]\n}\n")"),
             didOpen("servers/b/c.hcl", R"("server \"y\" {\n  credential = \n}\n")"),
             request(4, "textDocument/hover", position("servers/a.hcl", 4, 8)),
             request(5, "textDocument/completion", position("servers/b/c.hcl", 1, 15)),
             request(6, "textDocument/completion", position("servers/a.hcl", 6, 9)), kShutdown, kExit},
            {initialized(), publish("servers/a.hcl", ""),
             // c.hcl on disk holds a server "x" too, until its document replaces it.
             publish("servers/b/c.hcl", duplicate(range(0, 7, 0, 10), "x", "servers/a.hcl", range(4, 7, 4, 10))),
             publish(
                 "servers/b/c.hcl",
                 R"({"range":)" + range(1, 15, 2, 0) +
                     R"(,"severity":1,"code":"decode","source":"tarnwick","message":"Invalid expression; Expected the start of an expression, but found an invalid expression token."})"),
             result(
                 4,
                 R"({"contents":{"kind":"markdown","value":"server `x`\n\n- connection name: h\\i\n- display name: (none)\n- tags: t1, t2\n- credential: svc\n- ignore backups: false\n- ignore backups list: (none)\n- defaults from: a.hcl"},"range":)" +
                     range(4, 7, 4, 10) + "}"),
             result(5, R"([{"label":"svc","kind":12}])"),
             result(6, R"([{"label":"t1","kind":12},{"label":"t2","kind":12}])"), kShutdownResult}},
        Case{
            "Formatting",
            {initialize(), didOpen("servers/a.hcl", R"("/*\u00e9*/server \"a\\b\" {\n    server=\"h\"\n}\n")"),
             request(4, "textDocument/formatting",
                     R"({"textDocument":{"uri":")" + uri("servers/a.hcl") +
                         R"("},"options":{"tabSize":2,"insertSpaces":true}})"),
             didOpen("servers/b/c.hcl", R"("server \"x\" {\n")"),
             request(5, "textDocument/formatting", R"({"textDocument":{"uri":")" + uri("servers/b/c.hcl") + R"("}})"),
             kShutdown, kExit},
            {initialized(), publish("servers/a.hcl", ""),
             // The comment gets a blank after it; the lone backslash stays one.
             result(4, R"([{"range":)" + range(0, 5, 1, 11) + R"(,"newText":" server \"a\\b\" {\n  server = "}])"),
             publish(
                 "servers/b/c.hcl",
                 R"({"range":)" + range(0, 11, 0, 12) +
                     R"(,"severity":1,"code":"decode","source":"tarnwick","message":"Unclosed configuration block; There is no closing brace for this block before the end of the file. This may be caused by incorrect brace nesting elsewhere in this file."})"),
             error("5", -32803, "the document has syntax errors"), kShutdownResult}},
        Case{
            "DidCloseOfAFileOutsideClearsIt",
            {initialize(),
             notification("textDocument/didOpen",
                          R"({"textDocument":{"uri":")" + uri("x.hcl") + R"(","version":1,"text":"server {"}})"),
             notification("textDocument/didClose", R"({"textDocument":{"uri":")" + uri("x.hcl") + R"("}})"), kShutdown,
             kExit},
            {initialized(),
             publish(
                 "x.hcl",
                 R"({"range":)" +
                     range(0, 7, 0, 8) +
                     R"(,"severity":1,"code":"decode","source":"tarnwick","message":"Unclosed configuration block; There is no closing brace for this block before the end of the file. This may be caused by incorrect brace nesting elsewhere in this file."})"),
             publish("x.hcl", ""), kShutdownResult}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The bodies written to `out` since it was last emptied.
std::vector<std::string> bodies(std::ostringstream& out) {
  // The text has to be copied before the next line empties out, or there would be nothing left to
  // read.
  std::istringstream written(out.str());
  out.str("");
  std::vector<std::string> all;
  // The loop ends at the first item that is not a whole message, be it the end or a bad frame, so
  // anything after a bad frame is left out of the result. SIZE_MAX keeps the message limit from
  // applying to the server's own output.
  for (Incoming m = readMessage(written, SIZE_MAX); m.kind == Incoming::Kind::Message;
       m = readMessage(written, SIZE_MAX)) {
    all.push_back(m.body);
  }
  return all;
}

// Drives Session directly because the files must change between messages, which one prepared input
// stream can't do. Neither file is opened as a document, so what the server knows of them comes
// from the file system.
TEST(Session, WatchedFileEventsReadTheNamedFilesAgain) {
  testsupport::MemoryFs fs;
  fs.write("/w/servers/a.hcl", "server \"sql01\" {}\n");
  fs.write("/w/servers/b.hcl", "server \"sql02\" {}\n");
  Options options;
  options.fs = &fs;
  // The streams are declared before the session that is given them, so they are destroyed after
  // it.
  std::ostringstream out, log;
  Session session(out, log, options);
  session.handle(initialize());
  session.handle(notification("initialized"));
  // The initialized notification gets no reply and the two keys still differ, so the answer to
  // initialize is the only message.
  EXPECT_EQ(bodies(out), std::vector<std::string>{initialized()});

  // b.hcl now repeats a.hcl's key, in as many bytes as before: only the
  // event tells.
  fs.write("/w/servers/b.hcl", "server \"sql01\" {}\n");
  // An empty change list must publish nothing although b.hcl already differs on disk: the session
  // goes by the files an event names, not by a fresh look at the directory.
  session.handle(notification("workspace/didChangeWatchedFiles", R"({"changes":[]})"));
  EXPECT_EQ(bodies(out), std::vector<std::string>{});
  // Once b.hcl is named it is read again and its key clashes. The diagnostic goes to b.hcl because
  // a.hcl counts as the first definition, and a.hcl itself gets no message.
  session.handle(notification("workspace/didChangeWatchedFiles",
                              R"({"changes":[{"uri":")" + uri("servers/b.hcl") + R"(","type":2}]})"));
  EXPECT_EQ(bodies(out),
            std::vector<std::string>{
                publish("servers/b.hcl", duplicate(range(0, 7, 0, 14), "sql01", "servers/a.hcl", range(0, 7, 0, 14)))});

  // The file must be gone before the event is handled. b.hcl is then the sole holder of sql01, so
  // an event that names only a.hcl has to clear the diagnostic of b.hcl.
  fs.remove("/w/servers/a.hcl");
  session.handle(notification("workspace/didChangeWatchedFiles",
                              R"({"changes":[{"uri":")" + uri("servers/a.hcl") + R"(","type":3}]})"));
  EXPECT_EQ(bodies(out), std::vector<std::string>{publish("servers/b.hcl", "")});
  // handle returns no value while the session goes on and the exit status once it is over. The 0
  // for exit rests on this shutdown coming first.
  EXPECT_EQ(session.handle(kShutdown), std::nullopt);
  EXPECT_EQ(session.handle(kExit), std::optional<int>(0));
  // Both messages were handled before this drain, so the single body also shows that exit wrote
  // nothing.
  EXPECT_EQ(bodies(out), std::vector<std::string>{kShutdownResult});
}

}  // namespace
}  // namespace lsp
