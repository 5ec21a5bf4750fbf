// The connections file's JSON layout: one member per line, one tab per level
// of nesting, "name": value, empty objects and arrays as {} and [].

#include "base/unicode.h"
#include "settings/connections.h"

namespace settings {

namespace {

void quote(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    // Where plain char is signed, bytes from 0x80 up would be negative and miss the test below.
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = 1;
      int32_t cp = base::decodeRune(s.substr(i), &n);
      if (cp < 0) {
        out += "\\ufffd";
      } else if (cp == 0x2028 || cp == 0x2029) {
        // JSON allows these two separators unescaped, but older JavaScript takes them for line
        // ends inside a string literal.
        out += cp == 0x2028 ? "\\u2028" : "\\u2029";
      } else {
        out.append(s.substr(i, n));
      }
      // `n` has to be at least 1 here, or the loop would not advance.
      i += n;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

// Writes one object or array at a given depth, placing the commas, line
// breaks and tabs between its items.
class Container {
 public:
  // The opening bracket is written at once, so a nested container must be built after its parent's
  // member() or item(). No destructor closes it: end() has to be called, once.
  Container(std::string& out, int depth, char open, char close) : out_(out), depth_(depth), close_(close) {
    out_ += open;
  }
  // Starts an object member; its value follows.
  void member(std::string_view name) {
    item();
    quote(out_, name);
    out_ += ": ";
  }
  // Starts an array element; its value follows.
  void item() {
    // The comma goes before every item but the first, so none trails. At depth 0 the first item
    // starts with a line break and one tab, the second with a comma and the same.
    out_ += empty_ ? "\n" : ",\n";
    empty_ = false;
    out_.append(static_cast<size_t>(depth_ + 1), '\t');
  }
  void end() {
    // With no items the brackets stay together, as {} or [].
    if (!empty_) {
      out_ += '\n';
      out_.append(static_cast<size_t>(depth_), '\t');
    }
    out_ += close_;
  }
  int inner() const { return depth_ + 1; }

 private:
  std::string& out_;
  int depth_;
  char close_;
  bool empty_ = true;
};

void texts(std::string& out, int depth, const std::vector<std::string>& list) {
  Container a(out, depth, '[', ']');
  for (const auto& s : list) {
    a.item();
    quote(out, s);
  }
  a.end();
}

// With `omitEmpty` an empty value writes nothing. decode() starts each record empty, so the
// missing member reads back as the same empty text.
void textMember(std::string& out, Container& o, std::string_view name, const std::string& value, bool omitEmpty) {
  if (omitEmpty && value.empty()) return;
  o.member(name);
  quote(out, value);
}

void boolMember(std::string& out, Container& o, std::string_view name, bool value) {
  o.member(name);
  out += value ? "true" : "false";
}

void record(std::string& out, int depth, const SQLCredential& c) {
  Container o(out, depth, '{', '}');
  textMember(out, o, "credentialKey", c.CredentialKey.String(), false);
  textMember(out, o, "name", c.Name, false);
  textMember(out, o, "login", c.Login, false);
  textMember(out, o, "password", c.Password, false);
  o.end();
}

void record(std::string& out, int depth, const SQLServer& s) {
  Container o(out, depth, '{', '}');
  textMember(out, o, "serverKey", s.ServerKey, false);
  textMember(out, o, "FQDN", s.FQDN, false);
  textMember(out, o, "friendlyName", s.FriendlyName, true);
  boolMember(out, o, "trustedConnection", s.TrustedConnection);
  textMember(out, o, "credentialKey", s.CredentialKey, true);
  textMember(out, o, "login", s.Login, true);
  textMember(out, o, "password", s.Password, true);
  if (!s.Tags.empty()) {
    o.member("tags");
    texts(out, o.inner(), s.Tags);
  }
  textMember(out, o, "connectionString", s.CustomConnectionString, true);
  boolMember(out, o, "IgnoreBackups", s.IgnoreBackups);
  o.member("IgnoreBackupsList");
  // An absent list and an empty one stay distinct: null reads back as absent, [] as present with
  // no items.
  if (s.IgnoreBackupsList) {
    texts(out, o.inner(), *s.IgnoreBackupsList);
  } else {
    out += "null";
  }
  o.end();
}

// The map iterates in name order, so equal maps give equal text. The type of `value` picks the
// record() overload.
template <typename Record>
void entries(std::string& out, int depth, const std::map<std::string, Record>& map) {
  Container o(out, depth, '{', '}');
  for (const auto& [key, value] : map) {
    o.member(key);
    record(out, o.inner(), value);
  }
  o.end();
}

}  // namespace

std::string encode(const Connections& c) {
  std::string out;
  Container top(out, 0, '{', '}');
  // decode() leaves alone what a document does not mention, so reading this text into a store that
  // already has credentials keeps them.
  if (!c.SQLCredentials.empty()) {
    top.member("credentials");
    entries(out, top.inner(), c.SQLCredentials);
  }
  // Written even when there are no servers: an empty store gives an object whose one member is
  // "servers": {}.
  top.member("servers");
  entries(out, top.inner(), c.SQLServers);
  top.end();
  return out;
}

}  // namespace settings
