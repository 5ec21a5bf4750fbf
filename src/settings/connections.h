#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"
#include "settings/credentials.h"

namespace settings {

// One monitored server of the store. Password is a secret: read, never shown.
struct SQLServer {
  std::string ServerKey;
  std::string FQDN;
  std::string FriendlyName;
  bool TrustedConnection = false;
  std::string CredentialKey;  // the text form of a SQLCredential's key, or empty
  std::string Login;
  std::string Password;
  std::vector<std::string> Tags;
  std::string CustomConnectionString;
  bool IgnoreBackups = false;
  std::optional<std::vector<std::string>> IgnoreBackupsList;  // absent is written as null
};

// The whole store, keyed by the member names of the file's two objects.
// Members whose value was null are not kept.
struct Connections {
  std::map<std::string, SQLCredential> SQLCredentials;
  std::map<std::string, SQLServer> SQLServers;
};

// What ReadConnections hands back: the store, usable also beside an error.
struct [[nodiscard]] ReadResult {
  Connections connections;
  std::optional<base::Error> error;
};

// Loads config/connections.json below the executable's folder `exeFolder`
// (or the failure to find it, wrapped with "executableFolder"). A missing
// file is created holding the empty store, which is returned without an error.
ReadResult ReadConnections(platform::FileSystem& fs, const base::Result<std::string>& exeFolder);

// The empty store: two empty maps.
Connections newConnections();

// Writes the whole store to config/connections.json below `exeFolder` with
// permission 0600, holding mu() exclusively; the config folder is not created.
base::Status save(const Connections& c, platform::FileSystem& fs, const base::Result<std::string>& exeFolder);

// The file's JSON text of a store: tab indentation, members in record order,
// empty optional members left out, no final line feed.
std::string encode(const Connections& c);

// Fills `c` from a JSON document. Kind mismatches are reported (the first
// one) after the rest is decoded; a bad credential key stops at once;
// malformed JSON stores nothing.
base::Status decode(std::string_view json, Connections& c);

}  // namespace settings
