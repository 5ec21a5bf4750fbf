// Decoding of the connections file, straight from the parser's events into
// the records: no document tree is built. Members are applied in document
// order, so a later member overrides an earlier one. The decode works on a
// copy of the store that replaces it only once the whole text has parsed,
// so a malformed document stores nothing.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "base/unicode.h"
#include "settings/connections.h"

namespace settings {

namespace {

// Deeper documents are refused: nothing in the store nests more than four
// levels.
constexpr size_t kMaxDepth = 1000;

enum class Kind { Null, Bool, Number, String, Array, Object };

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  return "a value";
}

// The parser's message without its exception tag, and without the raw text
// it quotes at the fault: that text may be part of a password.
std::string cleanParseMessage(std::string msg) {
  if (msg.rfind("[json.exception.", 0) == 0) {
    if (auto end = msg.find("] "); end != std::string::npos) msg.erase(0, end + 2);
  }
  for (std::string_view cut : {"; last read:", " parsing '"}) {
    if (auto at = msg.find(cut); at != std::string::npos) msg.erase(at);
  }
  return msg;
}

// The index in `names` of the field a member name fills: an exact match
// first, else a match that ignores letter case; -1 for none.
template <size_t N>
int fieldIndex(const std::array<std::string_view, N>& names, std::string_view member) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == member) return static_cast<int>(i);
  }
  const std::string folded = base::caseFold(member);
  for (size_t i = 0; i < N; ++i) {
    if (base::caseFold(names[i]) == folded) return static_cast<int>(i);
  }
  return -1;
}

constexpr std::array<std::string_view, 2> kStoreMembers = {"credentials", "servers"};
constexpr std::array<std::string_view, 4> kCredentialMembers = {"credentialKey", "name", "login", "password"};
constexpr std::array<std::string_view, 11> kServerMembers = {
    "serverKey", "FQDN", "friendlyName",     "trustedConnection", "credentialKey",    "login",
    "password",  "tags", "connectionString", "IgnoreBackups",     "IgnoreBackupsList"};

// Where a mismatch is reported, by server field.
constexpr std::array<std::string_view, 11> kServerWhere = {"SQLServer.serverKey",        "SQLServer.FQDN",
                                                           "SQLServer.friendlyName",     "SQLServer.trustedConnection",
                                                           "SQLServer.credentialKey",    "SQLServer.login",
                                                           "SQLServer.password",         "SQLServer.tags",
                                                           "SQLServer.connectionString", "SQLServer.IgnoreBackups",
                                                           "SQLServer.IgnoreBackupsList"};
constexpr std::array<std::string_view, 4> kCredentialWhere = {"SQLCredential.credentialKey", "SQLCredential.name",
                                                              "SQLCredential.login", "SQLCredential.password"};

// The first eight bytes of a name packed so that integer order is byte
// order: most names are told apart without reaching their text.
uint64_t prefixOf(std::string_view s) {
  uint64_t p = 0;
  for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return p;
}

// The entries of one object of records, collected in document order and
// applied to the map when the object ends. Applying them sorted by name puts
// each one in its place without searching a large tree; for every name the
// last entry wins, as applying them one by one would have it. Each record is
// decoded in the map node that will hold it.
template <typename Record>
class EntryBatch {
 public:
  using Map = std::map<std::string, Record>;
  using Node = typename Map::node_type;

  // A node holding an empty record under `name`.
  Node make(std::string name) { return spare_.extract(spare_.try_emplace(std::move(name)).first); }

  void put(Node node) {
    const uint64_t prefix = prefixOf(node.key());
    ops_.push_back(Op{prefix, ops_.size(), false, std::move(node)});
  }

  void remove(std::string name) {
    const uint64_t prefix = prefixOf(name);
    ops_.push_back(Op{prefix, ops_.size(), true, make(std::move(name))});
  }

  void applyTo(Map& map) {
    std::sort(ops_.begin(), ops_.end(), [](const Op& a, const Op& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      if (int c = a.node.key().compare(b.node.key()); c != 0) return c < 0;
      return a.order < b.order;
    });
    // Where the next, greater, name goes if nothing lies between.
    auto hint = map.begin();
    for (size_t i = 0; i < ops_.size(); ++i) {
      Op& op = ops_[i];
      if (i + 1 < ops_.size() && ops_[i + 1].node.key() == op.node.key()) continue;
      if (op.remove) {
        if (auto it = map.find(op.node.key()); it != map.end()) hint = map.erase(it);
        continue;
      }
      auto it = map.insert(hint, std::move(op.node));
      if (!op.node.empty()) it->second = std::move(op.node.mapped());  // the name was there
      hint = std::next(it);
    }
    ops_.clear();
  }

 private:
  struct Op {
    uint64_t prefix;
    size_t order;  // in the document
    bool remove;
    Node node;  // for a removal only the name counts
  };

  Map spare_;  // always empty: where nodes are made
  std::vector<Op> ops_;
};

// Receives the parser's events and applies each value where the enclosing
// containers say it belongs. A value of the wrong kind is noted (the first
// one is reported) and skipped with everything inside it; a bad credential
// key ends the applying at once, though the parse runs on so that a
// malformed document is still reported as such.
class StoreDecoder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit StoreDecoder(Connections& store) : store_(store) {}

  std::string parseError;               // set when the parse failed
  std::optional<base::Error> mismatch;  // the first value of the wrong kind
  std::optional<base::Error> stopped;   // the bad credential key

  bool null() override {
    place(Kind::Null);
    return true;
  }
  bool boolean(bool b) override {
    flag_ = b;
    place(Kind::Bool);
    return true;
  }
  bool number_integer(number_integer_t) override { return number(); }
  bool number_unsigned(number_unsigned_t) override { return number(); }
  bool number_float(number_float_t, const string_t&) override { return number(); }
  bool binary(binary_t&) override { return number(); }  // not produced by the text parser
  bool string(string_t& s) override {
    text_ = &s;
    place(Kind::String);
    return true;
  }
  bool start_object(std::size_t) override { return open(Kind::Object); }
  bool start_array(std::size_t) override { return open(Kind::Array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (frames_.empty()) return true;
    Frame& f = frames_.back();
    switch (f.role) {
      case Role::Store: f.field = fieldIndex(kStoreMembers, k); break;
      case Role::Credentials:
      case Role::Servers: entryName_.assign(k); break;
      case Role::Credential: f.field = fieldIndex(kCredentialMembers, k); break;
      case Role::Server: f.field = fieldIndex(kServerMembers, k); break;
      case Role::List:
      case Role::Skip: break;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    parseError = cleanParseMessage(ex.what());
    return false;
  }

 private:
  // What an open container is to the store.
  enum class Role { Store, Credentials, Servers, Credential, Server, List, Skip };

  struct Frame {
    Role role;
    int field = -1;  // Store and records: the field the current member fills
  };

  bool number() {
    place(Kind::Number);
    return true;
  }

  void wrongKind(Kind kind, std::string_view where, std::string_view wanted) {
    if (mismatch) return;
    mismatch = base::Error("json: cannot decode " + std::string(kindName(kind)) + " into " + std::string(where) +
                           ", which takes " + std::string(wanted));
  }

  // Every container gets a frame, skipped ones too: the depth counts them all.
  bool open(Kind kind) {
    if (frames_.size() >= kMaxDepth) {
      parseError = "json: nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    const Role role = place(kind);
    frames_.push_back(Frame{role});
    return true;
  }

  // A finished record becomes an entry, unless a bad key stopped the
  // applying inside it; the entries reach the map with their object's end.
  bool close() {
    const Role role = frames_.back().role;
    frames_.pop_back();
    if (stopped) return true;
    switch (role) {
      case Role::Credential: credentials_.put(std::move(credential_)); break;
      case Role::Server: servers_.put(std::move(server_)); break;
      case Role::List:
        list_->assign(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
        break;
      case Role::Credentials: credentials_.applyTo(store_.SQLCredentials); break;
      case Role::Servers: servers_.applyTo(store_.SQLServers); break;
      default: break;
    }
    return true;
  }

  // Applies a value that starts here: a scalar in full, a container by the
  // role its contents get (the return value; Skip for a scalar).
  Role place(Kind kind) {
    if (stopped) return Role::Skip;
    if (frames_.empty()) {
      if (kind == Kind::Object) return Role::Store;
      if (kind != Kind::Null) wrongKind(kind, "Connections", "an object");
      return Role::Skip;
    }
    Frame& f = frames_.back();
    switch (f.role) {
      case Role::Store:
        if (f.field == 0) return entries(kind, "Connections.credentials", store_.SQLCredentials, Role::Credentials);
        if (f.field == 1) return entries(kind, "Connections.servers", store_.SQLServers, Role::Servers);
        return Role::Skip;
      case Role::Credentials: return entry(kind, "Connections.credentials entry", Role::Credential);
      case Role::Servers: return entry(kind, "Connections.servers entry", Role::Server);
      case Role::Credential: credentialField(f.field, kind); return Role::Skip;
      case Role::Server: return serverField(f.field, kind);
      case Role::List:
        items_.emplace_back();
        if (kind == Kind::String) {
          items_.back().assign(*text_);
        } else if (kind != Kind::Null) {
          wrongKind(kind, listWhere_, "a string");
        }
        return Role::Skip;
      case Role::Skip: return Role::Skip;
    }
    return Role::Skip;
  }

  // The value of "credentials" or "servers": null empties the map.
  template <typename Record>
  Role entries(Kind kind, std::string_view where, std::map<std::string, Record>& dst, Role role) {
    if (kind == Kind::Object) return role;
    if (kind == Kind::Null) {
      dst.clear();
    } else {
      wrongKind(kind, where, "an object");
    }
    return Role::Skip;
  }

  // One member of the credentials or servers: a record replaces an earlier
  // entry of its name whole; null removes it.
  Role entry(Kind kind, std::string_view where, Role role) {
    if (kind == Kind::Object) {
      if (role == Role::Credential) {
        credential_ = credentials_.make(std::move(entryName_));
      } else {
        server_ = servers_.make(std::move(entryName_));
      }
      return role;
    }
    if (kind == Kind::Null) {
      if (role == Role::Credential) {
        credentials_.remove(std::move(entryName_));
      } else {
        servers_.remove(std::move(entryName_));
      }
    } else {
      wrongKind(kind, where, "an object");
    }
    return Role::Skip;
  }

  // Null leaves a text as it was.
  void text(Kind kind, std::string_view where, std::string& dst) {
    if (kind == Kind::String) {
      dst.assign(*text_);
    } else if (kind != Kind::Null) {
      wrongKind(kind, where, "a string");
    }
  }

  void flag(Kind kind, std::string_view where, bool& dst) {
    if (kind == Kind::Bool) {
      dst = flag_;
    } else if (kind != Kind::Null) {
      wrongKind(kind, where, "a boolean");
    }
  }

  // Null empties the list; an array replaces it.
  Role texts(Kind kind, std::string_view where, std::vector<std::string>& dst) {
    if (kind == Kind::Null) {
      dst.clear();
      return Role::Skip;
    }
    if (kind != Kind::Array) {
      wrongKind(kind, where, "an array of strings");
      return Role::Skip;
    }
    list_ = &dst;
    listWhere_ = where;
    items_.clear();
    return Role::List;
  }

  // Null makes the list absent; an array replaces it.
  Role optionalTexts(Kind kind, std::string_view where, std::optional<std::vector<std::string>>& dst) {
    if (kind == Kind::Null) {
      dst.reset();
      return Role::Skip;
    }
    if (kind != Kind::Array) {
      wrongKind(kind, where, "an array of strings");
      return Role::Skip;
    }
    return texts(kind, where, dst.emplace());
  }

  void credentialField(int field, Kind kind) {
    if (field < 0) return;
    const std::string_view where = kCredentialWhere[static_cast<size_t>(field)];
    switch (field) {
      case 0:
        if (kind == Kind::String) {
          auto key = ParseUUID(*text_);
          if (!key) {
            stopped = std::move(key).error();
            credentials_.applyTo(store_.SQLCredentials);  // the entries before this one stay
            return;
          }
          credential_.mapped().CredentialKey = *key;
        } else if (kind != Kind::Null) {
          wrongKind(kind, where, "a UUID string");
        }
        return;
      case 1: return text(kind, where, credential_.mapped().Name);
      case 2: return text(kind, where, credential_.mapped().Login);
      case 3: return text(kind, where, credential_.mapped().Password);
      default: return;
    }
  }

  Role serverField(int field, Kind kind) {
    if (field < 0) return Role::Skip;
    const std::string_view where = kServerWhere[static_cast<size_t>(field)];
    SQLServer& s = server_.mapped();
    switch (field) {
      case 0: text(kind, where, s.ServerKey); break;
      case 1: text(kind, where, s.FQDN); break;
      case 2: text(kind, where, s.FriendlyName); break;
      case 3: flag(kind, where, s.TrustedConnection); break;
      case 4: text(kind, where, s.CredentialKey); break;
      case 5: text(kind, where, s.Login); break;
      case 6: text(kind, where, s.Password); break;
      case 7: return texts(kind, where, s.Tags);
      case 8: text(kind, where, s.CustomConnectionString); break;
      case 9: flag(kind, where, s.IgnoreBackups); break;
      case 10: return optionalTexts(kind, where, s.IgnoreBackupsList);
      default: break;
    }
    return Role::Skip;
  }

  Connections& store_;
  std::vector<Frame> frames_;
  // The value of the current event.
  bool flag_ = false;
  const std::string* text_ = nullptr;
  // The member name of the entry being read.
  std::string entryName_;
  EntryBatch<SQLCredential> credentials_;
  EntryBatch<SQLServer> servers_;
  // The one record open at a time, and the list being filled in it.
  EntryBatch<SQLCredential>::Node credential_;
  EntryBatch<SQLServer>::Node server_;
  // The list is filled at its end, in one allocation, from the items
  // collected here.
  std::vector<std::string>* list_ = nullptr;
  std::string_view listWhere_;
  std::vector<std::string> items_;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `t` is a number as the JSON grammar writes one.
bool jsonNumber(std::string_view t) {
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    return i > from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// The value of four hexadecimal digits at the front of `s`, or -1.
int hex4(std::string_view s) {
  if (s.size() < 4) return -1;
  int v = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = s[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

bool highSurrogate(int v) { return v >= 0xD800 && v <= 0xDBFF; }
bool lowSurrogate(int v) { return v >= 0xDC00 && v <= 0xDFFF; }

// The JSON grammar allows two things the parser refuses: a number beyond
// the range of a double, and a \u escape of half a surrogate pair. No
// number is used by the store, so each such number becomes a 0 followed by
// blanks; each lone surrogate escape becomes \ufffd, the replacement
// character. Both keep every byte's place, so the parser's positions stay
// true. Nothing (no copy) when the text holds neither.
std::optional<std::string> tamed(std::string_view json) {
  std::optional<std::string> out;
  auto edit = [&](size_t at, size_t len, char first) {
    if (!out) out.emplace(json);
    out->replace(at, len, len, ' ');
    (*out)[at] = first;
  };
  size_t i = 0;
  const size_t n = json.size();
  while (i < n) {
    const char c = json[i];
    if (c == '"') {
      for (++i; i < n && json[i] != '"';) {
        if (json[i] != '\\') {
          ++i;
          continue;
        }
        const int v = i + 1 < n && json[i + 1] == 'u' ? hex4(json.substr(i + 2)) : -1;
        if (v < 0) {
          i += 2;  // any other escape; a malformed one is the parser's to report
          continue;
        }
        if (highSurrogate(v) && i + 7 < n && json[i + 6] == '\\' && json[i + 7] == 'u' &&
            lowSurrogate(hex4(json.substr(i + 8)))) {
          i += 12;
          continue;
        }
        if (highSurrogate(v) || lowSurrogate(v)) {
          if (!out) out.emplace(json);
          out->replace(i, 6, "\\ufffd");
        }
        i += 6;
      }
      ++i;
      continue;
    }
    if (c == '-' || isDigit(c)) {
      size_t j = i;
      while (j < n && (isDigit(json[j]) || json[j] == '-' || json[j] == '+' || json[j] == '.' || json[j] == 'e' ||
                       json[j] == 'E'))
        ++j;
      const std::string_view token = json.substr(i, j - i);
      if (jsonNumber(token) && std::isinf(std::strtod(std::string(token).c_str(), nullptr))) edit(i, token.size(), '0');
      i = j;
      continue;
    }
    ++i;
  }
  return out;
}

}  // namespace

base::Status decode(std::string_view json, Connections& c) {
  Connections work = c;
  StoreDecoder decoder(work);
  const std::optional<std::string> fixed = tamed(json);
  if (fixed) json = *fixed;
  bool parsed = false;
  try {
    parsed = nlohmann::json::sax_parse(json, &decoder);
  } catch (const std::exception& e) {
    decoder.parseError = cleanParseMessage(e.what());
  }
  if (!parsed)
    return base::Fail(base::Error(decoder.parseError.empty() ? "json: malformed document" : decoder.parseError));
  c = std::move(work);
  if (decoder.stopped) return base::Fail(std::move(*decoder.stopped));
  if (decoder.mismatch) return base::Fail(std::move(*decoder.mismatch));
  return base::Status::Ok();
}

}  // namespace settings
