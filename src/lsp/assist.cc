/*
 * Answers completion and hover requests on a configuration document from two sources: fixed
 * attribute descriptions and the connection entries passed in. Completion first looks at the text
 * of the current line for an attribute whose values it can offer, and parses the document only if
 * there is none; hover parses at once. The parser sees the text as rewritten by c2::FixSlashes,
 * while requests and answers use offsets in the text as typed. Spans must therefore go through
 * Parse::at before they are compared with a request's offset or turned into a range.
 */
#include "lsp/assist.h"

#include <set>
#include <vector>

#include "c2/config_map.h"
#include "c2/utils.h"
#include "hcl/parse.h"
#include "report/positions.h"

namespace lsp {

namespace {

// One attribute's text, used for both completion and hover. The pointers refer to string literals,
// so the copies in the lists below stay valid.
struct AttributeDoc {
  const char* name;
  const char* type;
  const char* doc;
};

const AttributeDoc kServerName{"server", "text",
                               "The connection name: the computer, and the instance after a backslash."};
const AttributeDoc kDisplayName{"display_name", "text", "The name the monitoring product shows for this entry."};
const AttributeDoc kKey{"key", "text", "The key the entry is known by; the block's label when absent."};
const AttributeDoc kTags{"tags", "list of text",
                         "The entry's tags; a server block's tags replace those of the defaults."};
const AttributeDoc kCredential{"credential", "text",
                               "The name of the stored credential to log in with; a server block without one takes "
                               "that of the defaults."};
const AttributeDoc kIgnoreBackups{"ignore_backups", "boolean",
                                  "Whether missing backups of the server are ignored; else the defaults' value, else "
                                  "false."};
const AttributeDoc kIgnoreBackupsList{"ignore_backups_list", "list of text",
                                      "Databases whose backups are ignored; else the defaults' list."};
const AttributeDoc kAlias{"alias", "boolean", "Whether the entry is another name for a server; false when absent."};
const AttributeDoc kDomain{"domain", "text (required)", "The domain of the availability group."};
const AttributeDoc kAGName{"name", "text (required)", "The availability group's name."};
const AttributeDoc kAGDisplay{"display_name", "text (required)",
                              "The name the monitoring product shows for the group."};

// Each list is built on first use and lives until the program ends, so the returned pointer stays
// valid. Null means a block type without known attributes; completion then offers nothing and
// hover answers null. The order of a list is the order in which completion offers its items.
const std::vector<AttributeDoc>* attributesOf(std::string_view blockType) {
  static const std::vector<AttributeDoc> server{kServerName,    kDisplayName,       kKey,  kTags, kCredential,
                                                kIgnoreBackups, kIgnoreBackupsList, kAlias};
  static const std::vector<AttributeDoc> defaults{kCredential, kTags, kIgnoreBackups, kIgnoreBackupsList};
  static const std::vector<AttributeDoc> agName{kDomain, kAGName, kAGDisplay};
  if (blockType == "server") return &server;
  if (blockType == "defaults") return &defaults;
  if (blockType == "ag_name") return &agName;
  return nullptr;
}

std::string markdown(const AttributeDoc& a) { return std::string("`") + a.name + "` (" + a.type + ")\n\n" + a.doc; }

// A document parsed, with spans mapped back to the text as typed.
struct Parse {
  explicit Parse(const std::string& text)
      : positions(text), parsed(hcl::parseConfig(c2::FixSlashes(text), "document.hcl")) {}
  size_t at(uint32_t rewritten) const { return positions.original(rewritten); }
  // The top-level block whose braces hold `offset`.
  const hcl::syntax::Block* enclosing(size_t offset) const {
    // Without a syntax tree no block is found, so completion treats the cursor as being at the top
    // level.
    if (!parsed.file) return nullptr;
    for (const hcl::syntax::Block* b : parsed.file->body.blocks) {
      size_t open = at(b->openBraceSpan.end);
      // An empty closing span puts the end at SIZE_MAX, so the block holds everything after its
      // opening brace. This lets completion offer attributes in a block whose closing brace isn't
      // typed yet.
      size_t close = b->closeBraceSpan.end > b->closeBraceSpan.start ? at(b->closeBraceSpan.start) : SIZE_MAX;
      // Both ends count as inside: just after the opening brace and just before the closing one. A
      // block without an opening brace position is passed over.
      if (b->openBraceSpan.end > 0 && open <= offset && offset <= close) return b;
    }
    return nullptr;
  }
  report::FilePositions positions;
  hcl::Parsed parsed;
};

// Numbers set by the Language Server Protocol: three completion item kinds, then the insert text
// format that makes a client expand placeholders such as ${1:key}.
constexpr int kKindProperty = 10;
constexpr int kKindValue = 12;
constexpr int kKindSnippet = 15;
constexpr int kSnippetFormat = 2;

// The attribute named at the start of the line before `offset`, when only
// "name =" and a partial value stand between them.
std::string attributeBefore(const std::string& text, size_t offset) {
  // The search starts one byte before the cursor, so a line feed right at the cursor isn't
  // mistaken for the start of its line. With no line feed before it, the line starts at 0.
  size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  start = start == std::string::npos || offset == 0 ? 0 : start + 1;
  std::string_view line(text.data() + start, offset - start);
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos) return {};
  size_t end = line.find_first_of(" \t=", i);
  if (end == std::string_view::npos) return {};
  size_t eq = line.find_first_not_of(" \t", end);
  // What follows the sign isn't examined: `tags = ["a", ` gives "tags", while `tags` alone or
  // `tags x` gives an empty string.
  if (eq == std::string_view::npos || line[eq] != '=') return {};
  return std::string(line.substr(i, end - i));
}

// The set has already removed duplicates and sorted the values, so the items come out in a stable
// order.
Json valueItems(const std::set<std::string>& values) {
  Json items = Json::array();
  for (const auto& v : values) items.push_back({{"label", v}, {"kind", kKindValue}});
  return items;
}

// Both offsets must be bytes in the text as typed; the encoding decides how positionOf counts
// characters within a line.
Json range(const std::string& text, size_t start, size_t end, Encoding e) {
  Pos s = positionOf(text, start, e), t = positionOf(text, end, e);
  return Json{{"start", {{"line", s.line}, {"character", s.character}}},
              {"end", {{"line", t.line}, {"character", t.character}}}};
}

std::string joined(const c2::TextList& list) {
  std::string out;
  for (auto item : list) out += (out.empty() ? "" : ", ") + std::string(item);
  return out.empty() ? "(none)" : out;
}

}  // namespace

Json completion(const std::string& text, size_t offset, const c2::ConnectionMap& known) {
  // Done before parsing, so values can be offered while the line is still incomplete. The
  // enclosing block isn't considered: any line that starts this way gets them.
  std::string before = attributeBefore(text, offset);
  if (before == "credential" || before == "tags") {
    std::set<std::string> values;
    for (const auto& c : known) {
      // Entries without a credential are skipped, as they would add an empty item.
      if (before == "credential" && !c.CredentialName.empty()) values.emplace(c.CredentialName);
      if (before == "tags") {
        for (auto t : c.Tags) values.emplace(t);
      }
    }
    return valueItems(values);
  }
  Parse p(text);
  Json items = Json::array();
  const hcl::syntax::Block* b = p.enclosing(offset);
  // Between blocks only a new block makes sense, so the three block types are offered as snippets.
  // Numbered placeholders are visited in order, and $0 is where the cursor ends up.
  if (b == nullptr) {
    items.push_back({{"label", "server"},
                     {"kind", kKindSnippet},
                     {"detail", "server block"},
                     {"insertTextFormat", kSnippetFormat},
                     {"insertText", "server \"${1:key}\" {\n  server = \"${2:host}\"\n}"}});
    items.push_back({{"label", "defaults"},
                     {"kind", kKindSnippet},
                     {"detail", "defaults block"},
                     {"insertTextFormat", kSnippetFormat},
                     {"insertText", "defaults {\n  $0\n}"}});
    items.push_back({{"label", "ag_name"},
                     {"kind", kKindSnippet},
                     {"detail", "availability group"},
                     {"insertTextFormat", kSnippetFormat},
                     {"insertText", "ag_name {\n  domain = \"$1\"\n  name = \"$2\"\n  display_name = \"$3\"\n}"}});
    return items;
  }
  const auto* attributes = attributesOf(b->type);
  if (attributes == nullptr) return items;
  for (const auto& a : *attributes) {
    // Compares with the whole body, so an attribute set after the cursor is left out as well.
    bool set = false;
    for (const hcl::syntax::Attribute* have : b->body.attributes) set = set || have->name == a.name;
    if (set) continue;
    items.push_back({{"label", a.name},
                     {"kind", kKindProperty},
                     {"detail", a.type},
                     {"documentation", {{"kind", "markdown"}, {"value", markdown(a)}}},
                     {"insertText", std::string(a.name) + " = "}});
  }
  return items;
}

// Tries the labels of server blocks first, then the attribute names of the block around the
// cursor. The label's values come from `known`, not from the text, so they show what was last
// loaded into that map.
Json hover(const std::string& text, size_t offset, Encoding e, const c2::ConnectionMap& known,
           const std::string& fileName) {
  Parse p(text);
  if (p.parsed.file) {
    bool defaults = false;
    // One defaults block anywhere in the document is enough for the hover text to name this file
    // as their source, so all blocks are checked before any label is handled.
    for (const hcl::syntax::Block* b : p.parsed.file->body.blocks) defaults = defaults || b->type == "defaults";
    for (const hcl::syntax::Block* b : p.parsed.file->body.blocks) {
      if (b->type != "server" || b->labelSpans.empty()) continue;
      size_t start = p.at(b->labelSpans[0].start), end = p.at(b->labelSpans[0].end);
      // The end offset counts as a hit, so a cursor just behind the label's last character still
      // gets the hover.
      if (offset < start || offset > end) continue;
      std::string key(b->labels[0]);
      for (const hcl::syntax::Attribute* a : b->body.attributes) {
        // A key attribute takes the place of the label. Its span is used unmapped because it
        // indexes the parsed file's own bytes, not the text as typed. A value in quotes loses
        // them, so `"db01"` gives db01; an expression that doesn't begin and end with a quote
        // leaves the label in force.
        if (a->name == "key" && a->expr != nullptr) {
          std::string v = p.parsed.file->bytes.substr(a->expr->span.start, a->expr->span.end - a->expr->span.start);
          if (v.size() >= 2 && v.front() == '"' && v.back() == '"') key = v.substr(1, v.size() - 2);
        }
      }
      // The key is normalised before the lookup. If `known` has no such entry, hover ends here
      // with null and the attribute names below aren't tried.
      const c2::Connection* c = known.find(c2::normaliseKey(key));
      if (c == nullptr) return Json(nullptr);
      // Empty text shows as "(none)", the same word joined() gives for an empty list.
      auto orNone = [](std::string_view v) { return v.empty() ? std::string("(none)") : std::string(v); };
      std::string md = "server `" + std::string(c->Key) + "`\n\n- connection name: " + std::string(c->Server) +
                       "\n- display name: " + orNone(c->DisplayName) + "\n- tags: " + joined(c->Tags) +
                       "\n- credential: " + orNone(c->CredentialName) +
                       "\n- ignore backups: " + (c->IgnoreBackups ? "true" : "false") +
                       "\n- ignore backups list: " + joined(c->IgnoreBackupsList) +
                       "\n- defaults from: " + (defaults ? fileName : "(none)");
      return Json{{"contents", {{"kind", "markdown"}, {"value", md}}}, {"range", range(text, start, end, e)}};
    }
  }
  const hcl::syntax::Block* b = p.enclosing(offset);
  if (b == nullptr) return Json(nullptr);
  const auto* attributes = attributesOf(b->type);
  if (attributes == nullptr) return Json(nullptr);
  // Only the name itself reacts, not the value after it. A name that the block type doesn't list
  // falls through to null.
  for (const hcl::syntax::Attribute* have : b->body.attributes) {
    size_t start = p.at(have->nameSpan.start), end = p.at(have->nameSpan.end);
    if (offset < start || offset > end) continue;
    for (const auto& a : *attributes) {
      if (have->name != a.name) continue;
      return Json{{"contents", {{"kind", "markdown"}, {"value", markdown(a)}}}, {"range", range(text, start, end, e)}};
    }
  }
  return Json(nullptr);
}

}  // namespace lsp
