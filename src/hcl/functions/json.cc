/*
 * Writes a value as JSON text and reads JSON text back into a value. Writing is one recursive walk
 * that appends to a shared output string. Reading is done by methods that share one byte offset
 * into the input: those for strings, numbers, arrays and objects start at the first character of
 * their construct, leave the offset just past it, and hand a failure straight up. Nested values
 * carry a depth that bounds the recursion, and the offset goes into the error messages.
 */
#include <string>

#include "base/quote.h"
#include "base/unicode.h"
#include "hcl/functions/format.h"
#include "hcl/functions/json.h"
#include "hcl/functions/support.h"

namespace hcl::functions::detail {

namespace {

void appendJson(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += v.asBool() ? "true" : "false"; break;
    case Value::Kind::Number: out += v.asNumber().text(); break;
    case Value::Kind::String: base::appendJsonString(out, v.asString()); break;
    case Value::Kind::Tuple: {
      out += '[';
      // Empty before the first element and a comma from then on, so no comma leads or trails and
      // an empty tuple gives [].
      const char* sep = "";
      for (const Value& e : v.asTuple()) {
        out += sep;
        appendJson(out, e);
        sep = ",";
      }
      out += ']';
      break;
    }
    case Value::Kind::Object: {
      out += '{';
      const char* sep = "";
      for (const auto& [k, e] : v.asObject()) {
        out += sep;
        base::appendJsonString(out, k);
        out += ':';
        appendJson(out, e);
        sep = ",";
      }
      out += '}';
      break;
    }
    case Value::Kind::Unknown: out += "null"; break;  // callers pass known values only
  }
}

// A recursive descent reader of one JSON text, nesting bounded.
class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}

  hcl::Result<Value> document() {
    auto v = value(0);
    if (!v) return v;
    skipSpace();
    // In "1 2" the offset stands at 2 once the space is skipped, short of the size 3, so the
    // second value is refused.
    if (at_ != s_.size()) return error("extra characters after the value");
    return v;
  }

 private:
  // The outermost value has depth 0, so 501 nested arrays are read and a value inside the 501st is
  // refused.
  static constexpr int kMaxDepth = 500;
  std::string_view s_;
  // Must not pass the end of the text: the substr in take() would throw beyond it.
  size_t at_ = 0;

  hcl::Fail error(const std::string& what) const {
    return fail("invalid JSON at offset " + std::to_string(at_) + ": " + what);
  }
  void skipSpace() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }
  bool take(std::string_view word) {
    if (s_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  hcl::Result<Value> value(int depth) {
    if (depth > kMaxDepth) return error("nested too deeply");
    skipSpace();
    if (at_ >= s_.size()) return error("unexpected end of input");
    char c = s_[at_];
    if (c == '{') return object(depth);
    if (c == '[') return array(depth);
    if (c == '"') {
      auto s = string();
      if (!s) return hcl::Fail(s.error());
      return Value::string(std::move(*s));
    }
    // A match does not look at what follows; in "truex" the leftover x is reported by the caller.
    if (take("true")) return Value::boolean(true);
    if (take("false")) return Value::boolean(false);
    if (take("null")) return Value::null();
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    return error("unexpected character " + quoted(s_.substr(at_, 1)));
  }

  hcl::Result<Value> number() {
    size_t start = at_;
    auto digits = [&] {
      size_t from = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      // At least one digit is needed, so "-", "1." and "1e" are all malformed.
      return at_ > from;
    };
    if (s_[at_] == '-') ++at_;
    bool ok = digits();
    if (ok && at_ < s_.size() && s_[at_] == '.') ++at_, ok = digits();
    if (ok && at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      ok = digits();
    }
    auto n = ok ? Number::parse(s_.substr(start, at_ - start)) : std::nullopt;
    if (!n) {
      // Back to the first character, so the offset in the message is where the number begins.
      at_ = start;
      return error("malformed or out-of-range number");
    }
    return Value::number(*n);
  }

  hcl::Result<uint32_t> hex4() {
    if (at_ + 4 > s_.size()) return error("incomplete \\u escape");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[at_++];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return error("invalid \\u escape");
      // For 00e9 the steps are 0, 0, 14 and 14 * 16 + 9 = 233, which is U+00E9.
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
  }

  hcl::Result<std::string> string() {
    ++at_;  // the opening quote
    std::string out;
    while (true) {
      if (at_ >= s_.size()) return error("unterminated string");
      // Unsigned, or bytes from 0x80 up would be negative where char is signed and be taken for
      // control characters.
      unsigned char c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') break;
      if (c < 0x20) return error("control character in string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++at_;
        continue;
      }
      if (++at_ >= s_.size()) return error("unterminated string");
      char e = s_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          auto cp = hex4();
          if (!cp) return hcl::Fail(cp.error());
          uint32_t code = *cp;
          // A high surrogate needs a second escape right after it. For d83d and de00 the sum is
          // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (code >= 0xD800 && code < 0xDC00 && s_.substr(at_, 2) == "\\u") {
            at_ += 2;
            auto low = hex4();
            if (!low) return hcl::Fail(low.error());
            if (*low < 0xDC00 || *low > 0xDFFF) return error("invalid surrogate pair");
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
          } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A high surrogate with no escape after it, or a low one on its own.
            return error("invalid surrogate pair");
          }
          base::appendRune(out, static_cast<int32_t>(code));
          break;
        }
        // Steps back so that the offset names the character after the backslash.
        default: --at_; return error("invalid escape");
      }
    }
    ++at_;
    // Bytes of the input were copied unchecked, so the finished string is validated once as a
    // whole.
    if (!base::validUtf8(out)) return error("string is not valid UTF-8");
    return out;
  }

  hcl::Result<Value> array(int depth) {
    ++at_;
    std::vector<Value> items;
    skipSpace();
    if (take("]")) return Value::tuple(std::move(items));
    while (true) {
      // After a comma a value must follow, so in "[1,]" the bracket is refused as an unexpected
      // character.
      auto v = value(depth + 1);
      if (!v) return v;
      items.push_back(std::move(*v));
      skipSpace();
      if (take("]")) return Value::tuple(std::move(items));
      if (!take(",")) return error("expected ',' or ']'");
    }
  }

  hcl::Result<Value> object(int depth) {
    ++at_;
    Value::Attributes attrs;
    skipSpace();
    if (take("}")) return Value::object(std::move(attrs));
    while (true) {
      skipSpace();
      if (at_ >= s_.size() || s_[at_] != '"') return error("expected an object key");
      auto key = string();
      if (!key) return hcl::Fail(key.error());
      skipSpace();
      if (!take(":")) return error("expected ':'");
      auto v = value(depth + 1);
      if (!v) return v;
      // A repeated key keeps its last value: {"a":1,"a":2} gives a = 2.
      attrs.insert_or_assign(std::move(*key), std::move(*v));
      skipSpace();
      if (take("}")) return Value::object(std::move(attrs));
      if (!take(",")) return error("expected ',' or '}'");
    }
  }
};

}  // namespace

std::string jsonText(const Value& v) {
  std::string out;
  appendJson(out, v);
  return out;
}

hcl::Result<Value> jsonValue(std::string_view text) { return JsonReader(text).document(); }

}  // namespace hcl::functions::detail
