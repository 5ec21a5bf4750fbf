#include "export/servers.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "backup/ignore.h"
#include "c2/utils.h"
#include "export/readback.h"
#include "hcl/bulk.h"
#include "hcl/write.h"

namespace hclexport {

namespace {

using hcl::write::normalText;

std::vector<std::string> normalList(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const auto& s : list) out.push_back(normalText(s));
  return out;
}

// A server to sort by FQDN. Most comparisons are settled by the first eight
// bytes, packed so that integer order is byte order, without reaching into
// the server records scattered over the heap.
struct ByFQDN {
  uint64_t prefix;
  const settings::SQLServer* server;
  size_t order;  // in the store: servers of one FQDN keep it
};

uint64_t prefixOf(std::string_view s) {
  uint64_t p = 0;
  for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return p;
}

bool before(const ByFQDN& a, const ByFQDN& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  if (int c = a.server->FQDN.compare(b.server->FQDN); c != 0) return c < 0;
  return a.order < b.order;
}

// Room for one server's block: its texts plus the fixed part. Only a guess
// for reserving the output; the credential and backup lists are not counted.
size_t blockRoom(const settings::SQLServer& server) {
  constexpr size_t kBlockOverhead = 160;
  size_t n = kBlockOverhead + server.FQDN.size() + server.FriendlyName.size() + server.ServerKey.size();
  for (const auto& tag : server.Tags) n += tag.size() + 4;
  return n;
}

}  // namespace

base::Result<RenderedServers> renderServers(const settings::Connections& store, const BackupMap& bumap,
                                            const Print& print) {
  std::vector<ByFQDN> sorted;
  sorted.reserve(store.SQLServers.size());
  size_t room = 64;
  for (const auto& [key, server] : store.SQLServers) {
    sorted.push_back({prefixOf(server.FQDN), &server, sorted.size()});
    room += blockRoom(server);
  }
  std::sort(sorted.begin(), sorted.end(), before);

  // Identifier text to credential name; of several credentials with one
  // identifier the last in store order wins, as setting the attribute
  // repeatedly would.
  std::unordered_map<std::string, const std::string*> credentials;
  for (const auto& [key, cred] : store.SQLCredentials) credentials[cred.CredentialKey.String()] = &cred.Name;

  // The blocks are written as they are made: a document tree of every
  // server would cost more than the writing.
  std::string text;
  text.reserve(room);
  hcl::write::appendBlock(text, 0, "defaults", {}, {});
  text.push_back('\n');

  std::vector<c2::Instance> want;
  want.reserve(sorted.size());
  std::string line;  // the progress message, reused
  std::string fixedSlashes;
  for (const ByFQDN& entry : sorted) {
    const settings::SQLServer* server = entry.server;
    if (server->FQDN.empty()) return base::Fail(base::Error("empty FQDN"));
    hcl::write::AttributeRef attributes[5];
    size_t count = 0;
    c2::Instance& meant = want.emplace_back();
    meant.ID = normalText(server->FQDN);
    if (!server->FriendlyName.empty()) {
      attributes[count++] = {"display_name", std::string_view(server->FriendlyName)};
      meant.DisplayName = normalText(server->FriendlyName);
    }
    if (!server->Tags.empty()) {
      attributes[count++] = {"tags", &server->Tags};
      meant.Tags = normalList(server->Tags);
    }
    if (!server->CredentialKey.empty()) {
      if (auto it = credentials.find(server->CredentialKey); it != credentials.end()) {
        attributes[count++] = {"credential", std::string_view(*it->second)};
        meant.Credential = normalText(*it->second);
      }
    }
    if (server->ServerKey.empty()) return base::Fail(base::Error("empty server key"));
    attributes[count++] = {"key", std::string_view(server->ServerKey)};
    meant.Key = normalText(server->ServerKey);

    // Without a backslash the FQDN is its own FixSlashes form.
    std::string_view fixed = server->FQDN;
    if (fixed.find('\\') != std::string_view::npos) {
      fixedSlashes = c2::FixSlashes(fixed);
      fixed = fixedSlashes;
    }
    line.assign("fqdn: ");
    line.append(fixed);
    print(line);
    if (auto it = bumap.find(fixed); it != bumap.end()) {
      if (!it->second.empty()) {
        attributes[count++] = {"ignore_backups_list", &it->second};
        meant.IgnoreBackupsList = normalList(it->second);
      } else {
        attributes[count++] = {"ignore_backups", true};
        meant.IgnoreBackups = true;
      }
    }
    const std::string_view label = server->FQDN;
    hcl::write::appendBlock(text, 0, "server", {&label, 1}, {attributes, count});
    text.push_back('\n');
  }

  return RenderedServers{std::move(text), std::move(want)};
}

base::Result<std::string> exportServers(const std::string& path, const settings::Connections& store,
                                        const BackupMap& bumap, const Print& print) {
  auto rendered = renderServers(store, bumap, print);
  if (!rendered) return base::Fail(std::move(rendered).error());
  if (auto st = checkServers(path, rendered->text, rendered->want); !st)
    return base::Fail(std::move(st).error().wrap("readback"));
  return std::move(rendered->text);
}

base::Status doConnections(platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
                           const std::string& srvpath, const Logs& logs) {
  auto read = settings::ReadConnections(fs, exeFolder);
  if (read.error) return base::Fail(read.error->wrap("app.readconnections"));
  const settings::Connections& store = read.connections;
  logs.print("connections: " + std::to_string(store.SQLServers.size()));

  auto ignored = backup::GetIgnoredBackups(fs, exeFolder);
  if (!ignored) return base::Fail(std::move(ignored).error().wrap("backup.getignoredbackups"));
  logs.print("ignored backups: " + std::to_string(ignored->size()));

  const BackupMap bumap = ignored2Map(*ignored, logs.print);
  logs.print(formatMap(bumap));

  const std::string path = platform::join(srvpath, "servers.tarnwick.hcl");
  auto text = exportServers(path, store, bumap, logs.print);
  if (!text) return base::Fail(std::move(text).error());
  if (auto st = fs.writeFileAtomic(path, *text, 0600); !st)
    return base::Fail(std::move(st).error().wrap("os.writefile"));
  return base::Status::Ok();
}

}  // namespace hclexport
