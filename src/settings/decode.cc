// Decoding of the connections file. The document is first read whole into a
// small tree that keeps every object member in document order, duplicates
// included, so that members can then be applied one after the other: a later
// member overrides an earlier one exactly as it would in a streaming decode.

#include <nlohmann/json.hpp>

#include <array>
#include <exception>

#include "base/unicode.h"
#include "settings/connections.h"

namespace settings {

namespace {

// Deeper documents are refused: nothing in the store nests more than four
// levels, and the tree is freed recursively.
constexpr size_t kMaxDepth = 1000;

struct Member;

struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;
  std::vector<Member> members;  // in document order, duplicates kept
  std::vector<Value> items;
};

struct Member {
  std::string name;
  Value value;
};

const char* kindName(Value::Kind k) {
  switch (k) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "a boolean";
    case Value::Kind::Number: return "a number";
    case Value::Kind::String: return "a string";
    case Value::Kind::Array: return "an array";
    case Value::Kind::Object: return "an object";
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

class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  Value root;
  std::string error;

  bool null() override { return place(Value{}) != nullptr; }
  bool boolean(bool b) override {
    Value v;
    v.kind = Value::Kind::Bool;
    v.boolean = b;
    return place(std::move(v)) != nullptr;
  }
  bool number_integer(number_integer_t) override { return number(); }
  bool number_unsigned(number_unsigned_t) override { return number(); }
  bool number_float(number_float_t, const string_t&) override { return number(); }
  bool string(string_t& s) override {
    Value v;
    v.kind = Value::Kind::String;
    v.text = std::move(s);
    return place(std::move(v)) != nullptr;
  }
  bool binary(binary_t&) override { return number(); }  // not produced by the text parser
  bool start_object(std::size_t) override { return open(Value::Kind::Object); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(Value::Kind::Array); }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error = cleanParseMessage(ex.what());
    return false;
  }

 private:
  bool number() {
    Value v;
    v.kind = Value::Kind::Number;
    return place(std::move(v)) != nullptr;
  }
  bool open(Value::Kind kind) {
    if (open_.size() >= kMaxDepth) {
      error = "json: nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    Value v;
    v.kind = kind;
    Value* p = place(std::move(v));
    open_.push_back(p);
    return true;
  }
  // Puts a finished or newly opened value where it belongs. Only the
  // innermost open container grows, so the pointers to the open ones stay valid.
  Value* place(Value v) {
    if (open_.empty()) {
      root = std::move(v);
      return &root;
    }
    Value& parent = *open_.back();
    if (parent.kind == Value::Kind::Object) {
      parent.members.push_back(Member{std::move(key_), std::move(v)});
      return &parent.members.back().value;
    }
    parent.items.push_back(std::move(v));
    return &parent.items.back();
  }

  std::vector<Value*> open_;
  std::string key_;
};

// The index in `names` of the field a member name fills: an exact match
// first, else a match that ignores letter case; -1 for none.
template <size_t N>
int fieldIndex(const std::array<std::string_view, N>& names, const std::string& member) {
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
    "serverKey", "FQDN",     "friendlyName",     "trustedConnection", "credentialKey",    "login",
    "password",  "tags",     "connectionString", "IgnoreBackups",     "IgnoreBackupsList"};

// Applies a parsed document to a store. A value of the wrong kind is noted
// (the first one is reported) and skipped; a bad credential key ends the
// decode at once.
class Decoder {
 public:
  std::optional<base::Error> mismatch;

  base::Status store(const Value& v, Connections& c) {
    if (v.kind == Value::Kind::Null) return base::Status::Ok();
    if (v.kind != Value::Kind::Object) {
      wrongKind(v, "Connections", "an object");
      return base::Status::Ok();
    }
    for (const auto& [name, value] : v.members) {
      int field = fieldIndex(kStoreMembers, name);
      if (field == 0) {
        auto st = entries(value, "Connections.credentials", c.SQLCredentials);
        if (!st) return st;
      } else if (field == 1) {
        auto st = entries(value, "Connections.servers", c.SQLServers);
        if (!st) return st;
      }
    }
    return base::Status::Ok();
  }

 private:
  void wrongKind(const Value& v, std::string_view where, std::string_view wanted) {
    if (mismatch) return;
    mismatch = base::Error("json: cannot decode " + std::string(kindName(v.kind)) + " into " + std::string(where) +
                           ", which takes " + std::string(wanted));
  }

  void text(const Value& v, std::string_view where, std::string& dst) {
    if (v.kind == Value::Kind::Null) return;
    if (v.kind != Value::Kind::String) return wrongKind(v, where, "a string");
    dst = v.text;
  }

  void flag(const Value& v, std::string_view where, bool& dst) {
    if (v.kind == Value::Kind::Null) return;
    if (v.kind != Value::Kind::Bool) return wrongKind(v, where, "a boolean");
    dst = v.boolean;
  }

  // Null empties the list; an array replaces it.
  void texts(const Value& v, std::string_view where, std::vector<std::string>& dst) {
    if (v.kind == Value::Kind::Null) {
      dst.clear();
      return;
    }
    if (v.kind != Value::Kind::Array) return wrongKind(v, where, "an array of strings");
    dst.clear();
    for (const auto& item : v.items) {
      dst.emplace_back();
      text(item, where, dst.back());
    }
  }

  void optionalTexts(const Value& v, std::string_view where, std::optional<std::vector<std::string>>& dst) {
    if (v.kind == Value::Kind::Null) {
      dst.reset();
      return;
    }
    if (v.kind != Value::Kind::Array) return wrongKind(v, where, "an array of strings");
    dst.emplace();
    texts(v, where, *dst);
  }

  base::Status record(const Value& v, SQLCredential& c) {
    for (const auto& [name, value] : v.members) {
      switch (fieldIndex(kCredentialMembers, name)) {
        case 0:
          if (value.kind == Value::Kind::String) {
            auto key = ParseUUID(value.text);
            if (!key) return base::Fail(std::move(key).error());
            c.CredentialKey = *key;
          } else if (value.kind != Value::Kind::Null) {
            wrongKind(value, "SQLCredential.credentialKey", "a UUID string");
          }
          break;
        case 1: text(value, "SQLCredential.name", c.Name); break;
        case 2: text(value, "SQLCredential.login", c.Login); break;
        case 3: text(value, "SQLCredential.password", c.Password); break;
        default: break;
      }
    }
    return base::Status::Ok();
  }

  base::Status record(const Value& v, SQLServer& s) {
    for (const auto& [name, value] : v.members) {
      switch (fieldIndex(kServerMembers, name)) {
        case 0: text(value, "SQLServer.serverKey", s.ServerKey); break;
        case 1: text(value, "SQLServer.FQDN", s.FQDN); break;
        case 2: text(value, "SQLServer.friendlyName", s.FriendlyName); break;
        case 3: flag(value, "SQLServer.trustedConnection", s.TrustedConnection); break;
        case 4: text(value, "SQLServer.credentialKey", s.CredentialKey); break;
        case 5: text(value, "SQLServer.login", s.Login); break;
        case 6: text(value, "SQLServer.password", s.Password); break;
        case 7: texts(value, "SQLServer.tags", s.Tags); break;
        case 8: text(value, "SQLServer.connectionString", s.CustomConnectionString); break;
        case 9: flag(value, "SQLServer.IgnoreBackups", s.IgnoreBackups); break;
        case 10: optionalTexts(value, "SQLServer.IgnoreBackupsList", s.IgnoreBackupsList); break;
        default: break;
      }
    }
    return base::Status::Ok();
  }

  // Each member becomes one entry; a later member of the same name replaces
  // the earlier entry, and a null member removes it (no entry without a record).
  template <typename Record>
  base::Status entries(const Value& v, std::string_view where, std::map<std::string, Record>& dst) {
    if (v.kind == Value::Kind::Null) {
      dst.clear();
      return base::Status::Ok();
    }
    if (v.kind != Value::Kind::Object) {
      wrongKind(v, where, "an object");
      return base::Status::Ok();
    }
    for (const auto& [name, value] : v.members) {
      if (value.kind == Value::Kind::Null) {
        dst.erase(name);
        continue;
      }
      if (value.kind != Value::Kind::Object) {
        wrongKind(value, std::string(where) + " entry", "an object");
        continue;
      }
      Record r;
      auto st = record(value, r);
      if (!st) return st;
      dst.insert_or_assign(name, std::move(r));
    }
    return base::Status::Ok();
  }
};

}  // namespace

base::Status decode(std::string_view json, Connections& c) {
  TreeBuilder tree;
  bool parsed = false;
  try {
    parsed = nlohmann::json::sax_parse(json, &tree);
  } catch (const std::exception& e) {
    tree.error = cleanParseMessage(e.what());
  }
  if (!parsed) return base::Fail(base::Error(tree.error.empty() ? "json: malformed document" : tree.error));
  Decoder d;
  auto st = d.store(tree.root, c);
  if (!st) return st;
  if (d.mismatch) return base::Fail(std::move(*d.mismatch));
  return base::Status::Ok();
}

}  // namespace settings
