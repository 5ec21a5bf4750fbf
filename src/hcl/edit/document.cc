/*
 * Edits a configuration file as text: a change is a byte range and its replacement, so what lies
 * outside it, comments included, stays as written. An edit finds its block by path, asks `place`
 * where a new line belongs, and hands the bytes to `splice`, which parses the result before
 * accepting it. Text and parse are replaced together, so pointers and spans taken from the parse
 * are out of date after a successful `splice`.
 */
#include "hcl/edit/document.h"

#include <algorithm>

#include "hcl/syntax/parser.h"
#include "hcl/write/expression.h"
#include "hcl/write/quote.h"

namespace hcl::edit {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The text and its current parse; every change re-reads the text, so spans
// always point into what render() gives.
struct Document::State {
  std::string text;
  std::string filename;
  std::unique_ptr<syntax::File> file;

  // This form of `equal` also compares the number of labels, so a step with one label does not
  // match a block with two.
  static bool is(const syntax::Block& block, const BlockStep& step) {
    return block.type == step.type &&
           std::equal(block.labels.begin(), block.labels.end(), step.labels.begin(), step.labels.end());
  }

  // The first matching block wins at each step, and later duplicates are not searched. An empty
  // path gives the top level; a step without a match gives null.
  const syntax::Body* body(const BlockPath& path) const {
    const syntax::Body* b = &file->body;
    for (const BlockStep& step : path) {
      const syntax::Body* inner = nullptr;
      for (const syntax::Block* block : b->blocks) {
        if (is(*block, step)) {
          inner = &block->body;
          break;
        }
      }
      if (inner == nullptr) return nullptr;
      b = inner;
    }
    return b;
  }

  // The block whose body is `b` (null for the top level).
  const syntax::Block* owner(const BlockPath& path) const {
    if (path.empty()) return nullptr;
    BlockPath parent(path.begin(), path.end() - 1);
    // The path must lead to a block, since `body(parent)` is used without a check; the edits test
    // `body(path)` first.
    for (const syntax::Block* block : body(parent)->blocks)
      if (is(*block, path.back())) return block;
    return nullptr;
  }

  static const syntax::Attribute* attribute(const syntax::Body& b, std::string_view name) {
    for (const syntax::Attribute* a : b.attributes)
      if (a->name == name) return a;
    return nullptr;
  }

  std::string newline() const { return text.find("\r\n") != std::string::npos ? "\r\n" : "\n"; }

  size_t lineStart(size_t pos) const {
    // The search starts before `pos`, so a line break at `pos` still belongs to the line it ends:
    // in "a\nb", position 1 gives 0 and position 2 gives 2. Position 0 is handled apart because
    // `pos - 1` would wrap around.
    size_t nl = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    return nl == std::string::npos ? 0 : nl + 1;
  }

  // After the line break that ends the line holding `pos` (or the end).
  size_t nextLine(size_t pos) const {
    size_t nl = text.find('\n', pos);
    return nl == std::string::npos ? text.size() : nl + 1;
  }

  std::string indentAt(size_t pos) const {
    size_t s = lineStart(pos);
    size_t e = s;
    while (e < text.size() && blank(text[e])) ++e;
    return text.substr(s, e - s);
  }

  bool onlyBlanksBefore(size_t pos) const {
    for (size_t i = lineStart(pos); i < pos; ++i)
      if (!blank(text[i])) return false;
    return true;
  }

  // Replaces bytes [start, end) and reads the text again; a text that no
  // longer reads is put back and the change refused.
  hcl::Status splice(size_t start, size_t end, const std::string& with) {
    std::string next = text.substr(0, start) + with + text.substr(end);
    syntax::Parsed p = syntax::parseConfig(next, filename);
    if (p.diags.hasErrors()) return hcl::Fail(hcl::Error("edit: the changed file does not read: " + p.diags.text()));
    text = std::move(next);
    file = std::move(p.file);
    return hcl::Status::Ok();
  }

  // Where a line for a new item goes in body `b` of block `owner` (null:
  // the top level) and its indent; for an empty body written on one line,
  // the braces are opened up first. `afterAttributes`: the line goes after
  // the last attribute rather than at the end of the body.
  hcl::Result<std::pair<size_t, std::string>> place(const BlockPath& path, bool afterAttributes) {
    // Both pointers belong to the current parse, so what is still needed after a `splice` below,
    // such as `outer`, is copied before it.
    const syntax::Body* b = body(path);
    const syntax::Block* block = owner(path);
    if (afterAttributes && !b->attributes.empty()) {
      // A closing brace on the line where the last attribute ends leaves no line to go after, so
      // the edit is refused.
      size_t end = b->attributes.back()->span.end;
      if (block != nullptr && lineStart(block->closeBraceSpan.start) == lineStart(end))
        return hcl::Fail(hcl::Error("edit: block " + std::string(block->type) + " is written on one line"));
      size_t at = nextLine(end);
      // Without a final line break the new line would join the last attribute. For "a = 1" a break
      // is added and `at` moves from 5 to 6; `end` stays valid because the text only grew behind
      // it.
      if (at == text.size() && (text.empty() || text.back() != '\n')) {
        if (auto st = splice(text.size(), text.size(), newline()); !st) return hcl::Fail(std::move(st).error());
        at = text.size();
      }
      return std::pair{at, indentAt(end)};
    }
    if (block == nullptr) {
      if (afterAttributes && !b->blocks.empty())
        return std::pair{lineStart(b->blocks.front()->typeSpan.start), std::string()};
      if (!text.empty() && text.back() != '\n')
        if (auto st = splice(text.size(), text.size(), newline()); !st) return hcl::Fail(std::move(st).error());
      return std::pair{text.size(), std::string()};
    }
    std::string outer = indentAt(block->typeSpan.start);
    size_t open = block->openBraceSpan.start;
    size_t close = block->closeBraceSpan.start;
    if (lineStart(open) == lineStart(close)) {
      if (!b->attributes.empty() || !b->blocks.empty())
        return hcl::Fail(hcl::Error("edit: block " + std::string(block->type) + " is written on one line"));
      std::string nl = newline();
      if (auto st = splice(open, block->closeBraceSpan.end, "{" + nl + outer + "}"); !st)
        return hcl::Fail(std::move(st).error());
      // This is the start of the closing brace's new line. For `b {}` with a one-byte line break,
      // the opening brace is at 2, so the position is 2 + 1 + 1 = 4.
      return std::pair{open + 1 + nl.size(), outer + "  "};
    }
    if (afterAttributes) return std::pair{nextLine(open), outer + "  "};
    // The new item goes in at the start of the closing brace's line, so content sharing that line
    // would end up after it instead of before it.
    if (!onlyBlanksBefore(close))
      return hcl::Fail(hcl::Error("edit: block " + std::string(block->type) + " ends on a line of its own content"));
    return std::pair{lineStart(close), outer + "  "};
  }
};

Document::Document(std::unique_ptr<State> state) : state_(std::move(state)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Diagnosed<std::unique_ptr<Document>> Document::open(std::string bytes, std::string filename) {
  // On errors the pointer is null and the diagnostics say why; on success, milder diagnostics may
  // still come with the document.
  syntax::Parsed p = syntax::parseConfig(bytes, filename);
  if (p.diags.hasErrors()) return {nullptr, std::move(p.diags)};
  auto state = std::make_unique<State>();
  state->text = std::move(bytes);
  state->filename = std::move(filename);
  state->file = std::move(p.file);
  return {std::unique_ptr<Document>(new Document(std::move(state))), std::move(p.diags)};
}

bool Document::has(const BlockPath& path) const { return state_->body(path) != nullptr; }

const std::string& Document::render() const { return state_->text; }

namespace {

hcl::Error noBody() { return hcl::Error("edit: no block at that path"); }

}  // namespace

hcl::Status Document::setExpression(const BlockPath& path, std::string_view name, std::string_view expression) {
  State& s = *state_;
  const syntax::Body* b = s.body(path);
  if (b == nullptr) return hcl::Fail(noBody());
  // The expression has to parse by itself before it is put into the file, so `1 +` is refused
  // here, whatever would follow it there.
  syntax::Parsed alone = syntax::parseExpression(std::string(expression), "expression");
  if (alone.diags.hasErrors()) return hcl::Fail(hcl::Error("edit: not an expression: " + alone.diags.text()));
  if (const syntax::Attribute* a = State::attribute(*b, name))
    return s.splice(a->expr->span.start, a->expr->span.end, std::string(expression));
  // A new line after an attribute line lines its `=` up with that line's.
  std::string padding = " ";
  if (!b->attributes.empty()) {
    const syntax::Attribute* last = b->attributes.back();
    // Worked out before `place`, which may replace the parse that `last` belongs to. With `=` at
    // column 11 and a name of 4 letters after an indent of 2, the padding is 11 - 6 = 5 blanks; a
    // name too long to line up keeps one.
    size_t column = last->equalsSpan.start - s.lineStart(last->nameSpan.start);
    size_t used = s.indentAt(last->nameSpan.start).size() + name.size();
    if (column > used) padding.assign(column - used, ' ');
  }
  auto where = s.place(path, true);
  if (!where) return hcl::Fail(std::move(where).error());
  std::string line = where->second + std::string(name) + padding + "= " + std::string(expression) + s.newline();
  return s.splice(where->first, where->first, line);
}

hcl::Status Document::setAttribute(const BlockPath& path, std::string_view name, const hcl::Value& value) {
  auto text = write::expressionText(value);
  if (!text) return hcl::Fail(std::move(text).error().wrap("edit"));
  return setExpression(path, name, *text);
}

hcl::Status Document::removeAttribute(const BlockPath& path, std::string_view name) {
  State& s = *state_;
  const syntax::Body* b = s.body(path);
  if (b == nullptr) return hcl::Fail(noBody());
  const syntax::Attribute* a = State::attribute(*b, name);
  if (a == nullptr) return hcl::Fail(hcl::Error("edit: no attribute " + std::string(name)));
  size_t start = a->span.start;
  size_t end = a->span.end;
  while (end < s.text.size() && blank(s.text[end])) ++end;
  bool comment = end < s.text.size() && (s.text[end] == '#' || s.text.compare(end, 2, "//") == 0);
  size_t lineEnd = s.nextLine(end);
  // When the attribute has the line to itself, apart from a trailing `#` or `//` comment, the
  // whole line goes, break included. Otherwise only the attribute and the blanks after it go, so
  // `{ key = "k" }` becomes `{ }`.
  bool restBlank = comment || end == s.text.size() || s.text[end] == '\n' || s.text.compare(end, 2, "\r\n") == 0;
  if (s.onlyBlanksBefore(start) && restBlank) return s.splice(s.lineStart(start), lineEnd, "");
  return s.splice(start, end, "");
}

hcl::Status Document::appendBlock(const BlockPath& path, const BlockStep& block) {
  State& s = *state_;
  if (s.body(path) == nullptr) return hcl::Fail(noBody());
  auto where = s.place(path, false);
  if (!where) return hcl::Fail(std::move(where).error());
  std::string nl = s.newline();
  std::string header = where->second + block.type;
  for (const std::string& label : block.labels) header += " " + write::quotedString(label);
  std::string text = header + " {" + nl + where->second + "}" + nl;
  // At the top level a new block is set apart by a blank line.
  size_t at = where->first;
  if (path.empty() && at > 0) {
    const std::string blankLine = nl + nl;
    // `place` has seen to it that the text ends in a line break, so one more makes the blank line,
    // and text already ending in two gets none. The size test keeps the subtraction from wrapping.
    bool apart = at >= blankLine.size() && s.text.compare(at - blankLine.size(), blankLine.size(), blankLine) == 0;
    if (!apart) text = nl + text;
  }
  return s.splice(at, at, text);
}

}  // namespace hcl::edit
