/*
 * Writes expression values as native-syntax text in two stages that must run in this order: a
 * check that walks the whole value and refuses what cannot be written, then the writing itself,
 * which can no longer fail. The writer recurses between appendExpression and its object and tuple
 * helpers, handing down the column at which the current line starts. Nothing adds a newline after
 * the value, so the caller ends the line.
 */
#include "hcl/write/expression.h"

#include <algorithm>
#include <map>

#include "base/quote.h"
#include "base/unicode.h"
#include "hcl/write/document.h"
#include "hcl/write/quote.h"

namespace hcl::write {

namespace {

// Columns added per nesting level.
constexpr size_t kStep = 2;

// Words that read as something else where a key stands: literals, or the
// start of a 'for' expression.
bool keyword(std::string_view s) {
  return s == "true" || s == "false" || s == "null" || s == "for" || s == "in" || s == "if";
}

// Tells whether the written value will contain line breaks, which must agree with what
// appendObject does. An empty object or tuple gives false, so [[{}]] stays on one line, while [3,
// {k = 1}] does not.
bool multiLine(const hcl::Value& v) {
  if (v.kind() == hcl::Value::Kind::Object) return !v.asObject().empty();
  if (v.kind() != hcl::Value::Kind::Tuple) return false;
  const auto& items = v.asTuple();
  return std::any_of(items.begin(), items.end(), multiLine);
}

// Walks depth first and stops at the first problem. The path in "where" grows on the way down, for
// example value."a b"[1] for the second element under key "a b".
hcl::Status check(const hcl::Value& v, const std::string& where) {
  switch (v.kind()) {
    case hcl::Value::Kind::Unknown: return hcl::Fail(hcl::Error(where + ": an unknown value cannot be written"));
    case hcl::Value::Kind::Tuple: {
      const auto& items = v.asTuple();
      for (size_t i = 0; i < items.size(); ++i) {
        if (auto s = check(items[i], where + "[" + std::to_string(i) + "]"); !s) return s;
      }
      return hcl::Status::Ok();
    }
    case hcl::Value::Kind::Object: {
      std::map<std::string, std::string_view> written;
      for (const auto& [key, item] : v.asObject()) {
        // Maps each key's written form to the original. On a clash emplace keeps the earlier
        // entry, so the message can name both keys, such as the composed and decomposed forms of
        // one accented letter.
        auto [at, fresh] = written.emplace(normalText(key), key);
        if (!fresh) {
          return hcl::Fail(hcl::Error(where + ": keys " + base::quote(at->second) + " and " + base::quote(key) +
                                      " are the same text once written"));
        }
        if (auto s = check(item, where + "." + keyText(key)); !s) return s;
      }
      return hcl::Status::Ok();
    }
    default: return hcl::Status::Ok();
  }
}

// Needs a non-empty object; appendExpression writes "{}" itself.
void appendObject(std::string& out, const hcl::Value::Attributes& attrs, size_t indent) {
  const size_t inner = indent + kStep;
  // The padding depends on the widest key, so all keys are converted before the first line is
  // written. Widths are taken from the written form, quotes and escapes included.
  std::vector<std::string> keys;
  keys.reserve(attrs.size());
  size_t widest = 0;
  for (const auto& entry : attrs) {
    keys.push_back(keyText(entry.first));
    widest = std::max(widest, columns(keys.back()));
  }
  out += "{\n";
  size_t i = 0;
  for (const auto& entry : attrs) {
    const std::string& key = keys[i++];
    out.append(inner, ' ');
    out += key;
    // With a widest key of 11 columns, a one-column key gets 11 spaces; the widest itself still
    // gets one.
    out.append(widest - columns(key) + 1, ' ');
    out += "= ";
    appendExpression(out, entry.second, inner);
    out.push_back('\n');
  }
  out.append(indent, ' ');
  out.push_back('}');
}

void appendTuple(std::string& out, const std::vector<hcl::Value>& items, size_t indent, bool lines) {
  if (!lines) {
    out.push_back('[');
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += ", ";
      // No element contains a line break in this branch, so the indent has no effect here.
      appendExpression(out, items[i], indent);
    }
    out.push_back(']');
    return;
  }
  const size_t inner = indent + kStep;
  out += "[\n";
  for (const auto& item : items) {
    out.append(inner, ' ');
    appendExpression(out, item, inner);
    // The last element gets a comma too, which the syntax allows.
    out += ",\n";
  }
  out.append(indent, ' ');
  out.push_back(']');
}

}  // namespace

hcl::Status checkWritable(const hcl::Value& v) { return check(v, "value"); }

// The first line continues wherever "out" ends; "indent" applies to the lines after it.
void appendExpression(std::string& out, const hcl::Value& v, size_t indent) {
  switch (v.kind()) {
    case hcl::Value::Kind::Null: out += "null"; return;
    case hcl::Value::Kind::Bool: out += v.asBool() ? "true" : "false"; return;
    case hcl::Value::Kind::Number: out += v.asNumber().text(); return;
    case hcl::Value::Kind::String: appendQuoted(out, v.asString()); return;
    case hcl::Value::Kind::Tuple: appendTuple(out, v.asTuple(), indent, multiLine(v)); return;
    case hcl::Value::Kind::Object:
      if (v.asObject().empty()) {
        out += "{}";
      } else {
        appendObject(out, v.asObject(), indent);
      }
      return;
    case hcl::Value::Kind::Unknown:
      // checkWritable refuses these; null keeps the output well formed.
      out += "null";
      return;
  }
}

hcl::Result<std::string> expressionText(const hcl::Value& v) {
  if (auto s = checkWritable(v); !s) return hcl::Fail(std::move(s).error());
  std::string out;
  appendExpression(out, v, 0);
  return out;
}

std::string keyText(std::string_view key) {
  // Plain identifiers are ASCII, so skipping the normalising done by quotedString changes nothing
  // for them.
  if (plainIdentifier(key) && !keyword(key)) return std::string(key);
  return quotedString(key);
}

size_t columns(std::string_view text) {
  for (char c : text) {
    // One byte outside ASCII is enough to count the whole text by grapheme cluster; pure ASCII is
    // one column per byte.
    if (static_cast<unsigned char>(c) >= 0x80) return base::graphemeCount(text);
  }
  return text.size();
}

}  // namespace hcl::write
