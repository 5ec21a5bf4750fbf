#pragma once

#include <string>

#include "base/result.h"
#include "export/ignored.h"
#include "export/logs.h"
#include "platform/fs.h"
#include "settings/connections.h"

namespace hclexport {

// The text of servers.tarnwick.hcl: an empty `defaults` block, then one
// `server` block per stored server in ascending byte order of FQDN, each
// followed by a blank line. Prints one "fqdn: " line per server; fails on an
// empty FQDN or server key, or when the linter would not read a label or
// value back unchanged (`path` names the file in that message).
base::Result<std::string> exportServers(const std::string& path, const settings::Connections& store,
                                        const BackupMap& bumap, const Print& print);

// Reads the store and the ignored-backups list, prints the counts and the
// map, and writes servers.tarnwick.hcl into `srvpath` (atomically, so a
// failure leaves an earlier file as it was).
base::Status doConnections(platform::FileSystem& fs, const std::string& srvpath, const Logs& logs);

}  // namespace hclexport
