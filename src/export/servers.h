#pragma once

#include <string>

#include "base/result.h"
#include "c2/hcl_connections.h"
#include "export/ignored.h"
#include "export/logs.h"
#include "platform/fs.h"
#include "settings/connections.h"

namespace hclexport {

// The text of servers.tarnwick.hcl and, for the read-back check, every
// server block as the linter should decode it.
struct RenderedServers {
  std::string text;
  std::vector<c2::Instance> want;
};

// The text of servers.tarnwick.hcl: an empty `defaults` block, then one
// `server` block per stored server in ascending byte order of FQDN, each
// followed by a blank line. Prints one "fqdn: " line per server; fails on an
// empty FQDN or server key.
base::Result<RenderedServers> renderServers(const settings::Connections& store, const BackupMap& bumap,
                                            const Print& print);

// renderServers, then the check that the linter reads every label and value
// back unchanged (`path` names the file in that message).
base::Result<std::string> exportServers(const std::string& path, const settings::Connections& store,
                                        const BackupMap& bumap, const Print& print);

// Reads the store and the ignored-backups list below `exeFolder`, prints the
// counts and the map, and writes servers.tarnwick.hcl into `srvpath`
// (atomically, so a failure leaves an earlier file as it was).
base::Status doConnections(platform::FileSystem& fs, const base::Result<std::string>& exeFolder,
                           const std::string& srvpath, const Logs& logs);

}  // namespace hclexport
