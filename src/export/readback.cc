#include "export/readback.h"

#include <functional>
#include <optional>

#include "c2/utils.h"
#include "hcl/write/document.h"
#include "hcl/write/quote.h"

namespace hclexport {

namespace {

using hcl::write::Body;
using hcl::write::Document;
using hcl::write::StringList;

base::Result<c2::ConnectionFile> readBack(const std::string& path, std::string_view rendered) {
  return c2::decodeFile(path, c2::FixSlashes(rendered));
}

std::string written(const std::string& text) { return hcl::write::quotedString(text); }

std::string written(const StringList& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    out += hcl::write::quotedString(list[i]);
  }
  return out + "]";
}

base::Status lost(const std::string& path, const std::string& item, std::string_view attribute,
                  const std::string& writtenValue) {
  return base::Fail(base::Error(path + ": " + item + ": " + std::string(attribute) + ": " + writtenValue +
                                " would not read back unchanged"));
}

// One attribute of a server block, as meant and as read back.
struct ServerField {
  const char* name;
  std::function<bool(const c2::Instance&, const c2::Instance&)> same;
  std::function<std::string(const c2::Instance&)> written;
  std::function<void(Body&, const c2::Instance&)> set;  // nothing when absent
};

template <typename T>
ServerField field(const char* name, std::optional<T> c2::Instance::*member) {
  return ServerField{
      name,
      [member](const c2::Instance& a, const c2::Instance& b) { return a.*member == b.*member; },
      [member](const c2::Instance& in) {
        const auto& v = in.*member;
        if (!v) return std::string("(absent)");
        if constexpr (std::is_same_v<T, bool>) {
          return std::string(*v ? "true" : "false");
        } else {
          return written(*v);
        }
      },
      [member, name](Body& body, const c2::Instance& in) {
        if (const auto& v = in.*member) body.setAttribute(name, *v);
      }};
}

const std::vector<ServerField>& serverFields() {
  static const std::vector<ServerField> fields = {
      field("display_name", &c2::Instance::DisplayName),
      field("tags", &c2::Instance::Tags),
      field("credential", &c2::Instance::Credential),
      field("key", &c2::Instance::Key),
      field("ignore_backups_list", &c2::Instance::IgnoreBackupsList),
      field("ignore_backups", &c2::Instance::IgnoreBackups),
  };
  return fields;
}

std::string serverItem(const c2::Instance& in) { return "server " + written(in.ID); }

// Compares one decoded server with the meant one; names the first difference.
base::Status compareServer(const std::string& path, const c2::Instance& want, const c2::Instance& got) {
  if (want.ID != got.ID) return lost(path, serverItem(want), "label", written(want.ID));
  for (const auto& f : serverFields()) {
    if (!f.same(want, got)) return lost(path, serverItem(want), f.name, f.written(want));
  }
  if (got.Server || got.Alias) return lost(path, serverItem(want), "server", "(unexpected attribute)");
  return base::Status::Ok();
}

// Once the whole file failed to decode: finds the value to blame by reading
// each one back on its own.
base::Status blameServer(const std::string& path, const std::vector<c2::Instance>& want) {
  for (const auto& in : want) {
    Document label;
    label.body().appendBlock("server", {in.ID});
    auto back = readBack(path, label.render());
    if (!back || back->Instances.size() != 1 || back->Instances[0].ID != in.ID)
      return lost(path, serverItem(in), "label", written(in.ID));
    for (const auto& f : serverFields()) {
      Document one;
      f.set(one.body().appendBlock("server", {"x"}), in);
      auto got = readBack(path, one.render());
      c2::Instance probe = in;
      probe.ID = "x";
      if (!got || got->Instances.size() != 1 || !f.same(probe, got->Instances[0]))
        return lost(path, serverItem(in), f.name, f.written(in));
    }
  }
  return base::Status::Ok();
}

std::string agItem(size_t index) { return "row " + std::to_string(index + 1); }

struct AGField {
  const char* name;
  std::string c2::AGName::*member;
};
constexpr AGField kAGFields[] = {
    {"domain", &c2::AGName::Domain},
    {"name", &c2::AGName::Name},
    {"display_name", &c2::AGName::DisplayName},
};

base::Status blameAGName(const std::string& path, const std::vector<c2::AGName>& want) {
  for (size_t i = 0; i < want.size(); ++i) {
    for (const auto& f : kAGFields) {
      // The other two attributes are required; an empty text stands in.
      Document one;
      Body& body = one.body().appendBlock("ag_name");
      for (const auto& g : kAGFields) body.setAttribute(g.name, g.member == f.member ? want[i].*f.member : "");
      auto got = readBack(path, one.render());
      if (!got || got->AGNames.size() != 1 || got->AGNames[0].*f.member != want[i].*f.member)
        return lost(path, agItem(i), f.name, written(want[i].*f.member));
    }
  }
  return base::Status::Ok();
}

base::Status unexplained(const std::string& path, const base::Error& err) {
  return base::Fail(base::Error(path + ": would not read back: " + err.text()));
}

}  // namespace

base::Status checkAGNames(const std::string& path, std::string_view rendered,
                          const std::vector<c2::AGName>& want) {
  auto got = readBack(path, rendered);
  if (!got) {
    if (auto blame = blameAGName(path, want); !blame) return blame;
    return unexplained(path, got.error());
  }
  if (got->Defaults || !got->Instances.empty() || got->AGNames.size() != want.size())
    return unexplained(path, base::Error("the blocks read back differ from those written"));
  for (size_t i = 0; i < want.size(); ++i) {
    for (const auto& f : kAGFields) {
      if (got->AGNames[i].*f.member != want[i].*f.member)
        return lost(path, agItem(i), f.name, written(want[i].*f.member));
    }
  }
  return base::Status::Ok();
}

base::Status checkServers(const std::string& path, std::string_view rendered,
                          const std::vector<c2::Instance>& want) {
  auto got = readBack(path, rendered);
  if (!got) {
    if (auto blame = blameServer(path, want); !blame) return blame;
    return unexplained(path, got.error());
  }
  if (got->Defaults != c2::Defaults{} || !got->AGNames.empty() || got->Instances.size() != want.size())
    return unexplained(path, base::Error("the blocks read back differ from those written"));
  for (size_t i = 0; i < want.size(); ++i) {
    if (auto st = compareServer(path, want[i], got->Instances[i]); !st) return st;
  }
  return base::Status::Ok();
}

}  // namespace hclexport
