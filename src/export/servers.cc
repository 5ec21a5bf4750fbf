#include "export/servers.h"

#include <algorithm>
#include <unordered_map>

#include "backup/ignore.h"
#include "c2/utils.h"
#include "export/readback.h"
#include "hcl/write/document.h"
#include "hcl/write/quote.h"

namespace hclexport {

namespace {

using hcl::write::normalText;

std::vector<std::string> normalList(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const auto& s : list) out.push_back(normalText(s));
  return out;
}

}  // namespace

base::Result<RenderedServers> renderServers(const settings::Connections& store, const BackupMap& bumap,
                                            const Print& print) {
  std::vector<const settings::SQLServer*> sorted;
  sorted.reserve(store.SQLServers.size());
  for (const auto& [key, server] : store.SQLServers) sorted.push_back(&server);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const settings::SQLServer* a, const settings::SQLServer* b) { return a->FQDN < b->FQDN; });

  // Identifier text to credential name; of several credentials with one
  // identifier the last in store order wins, as setting the attribute
  // repeatedly would.
  std::unordered_map<std::string, const std::string*> credentials;
  for (const auto& [key, cred] : store.SQLCredentials) credentials[cred.CredentialKey.String()] = &cred.Name;

  hcl::write::Document doc;
  doc.body().appendBlock("defaults");
  doc.body().appendBlankLine();

  std::vector<c2::Instance> want;
  want.reserve(sorted.size());
  for (const settings::SQLServer* server : sorted) {
    if (server->FQDN.empty()) return base::Fail(base::Error("empty FQDN"));
    auto& body = doc.body().appendBlock("server", {server->FQDN});
    c2::Instance meant;
    meant.ID = normalText(server->FQDN);
    if (!server->FriendlyName.empty()) {
      body.setAttribute("display_name", server->FriendlyName);
      meant.DisplayName = normalText(server->FriendlyName);
    }
    if (!server->Tags.empty()) {
      body.setAttribute("tags", server->Tags);
      meant.Tags = normalList(server->Tags);
    }
    if (!server->CredentialKey.empty()) {
      if (auto it = credentials.find(server->CredentialKey); it != credentials.end()) {
        body.setAttribute("credential", *it->second);
        meant.Credential = normalText(*it->second);
      }
    }
    if (server->ServerKey.empty()) return base::Fail(base::Error("empty server key"));
    body.setAttribute("key", server->ServerKey);
    meant.Key = normalText(server->ServerKey);

    const std::string fixed = c2::FixSlashes(server->FQDN);
    print("fqdn: " + fixed);
    if (auto it = bumap.find(fixed); it != bumap.end()) {
      if (!it->second.empty()) {
        body.setAttribute("ignore_backups_list", it->second);
        meant.IgnoreBackupsList = normalList(it->second);
      } else {
        body.setAttribute("ignore_backups", true);
        meant.IgnoreBackups = true;
      }
    }
    doc.body().appendBlankLine();
    want.push_back(std::move(meant));
  }

  return RenderedServers{doc.render(), std::move(want)};
}

base::Result<std::string> exportServers(const std::string& path, const settings::Connections& store,
                                        const BackupMap& bumap, const Print& print) {
  auto rendered = renderServers(store, bumap, print);
  if (!rendered) return base::Fail(std::move(rendered).error());
  if (auto st = checkServers(path, rendered->text, rendered->want); !st)
    return base::Fail(std::move(st).error().wrap("readback"));
  return std::move(rendered->text);
}

base::Status doConnections(platform::FileSystem& fs, const std::string& srvpath, const Logs& logs) {
  auto read = settings::ReadConnections(fs);
  if (read.error) return base::Fail(read.error->wrap("app.readconnections"));
  const settings::Connections& store = read.connections;
  logs.print("connections: " + std::to_string(store.SQLServers.size()));

  auto ignored = backup::GetIgnoredBackups(fs);
  if (!ignored) return base::Fail(std::move(ignored).error().wrap("backup.getignoredbackups"));
  logs.print("ignored backups: " + std::to_string(ignored->size()));

  const BackupMap bumap = ignored2Map(*ignored, logs.print);
  logs.print(formatMap(bumap));

  const std::string path = platform::join(srvpath, "servers.tarnwick.hcl");
  auto text = exportServers(path, store, bumap, logs.print);
  if (!text) return base::Fail(std::move(text).error());
  if (auto st = fs.writeFileAtomic(path, *text, 0600); !st) return base::Fail(std::move(st).error().wrap("os.writefile"));
  return base::Status::Ok();
}

}  // namespace hclexport
