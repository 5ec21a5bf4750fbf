#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace c2 {

// One resolved server entry.
struct Connection {
  std::string Key;
  std::string Server;
  std::string DisplayName;
  std::vector<std::string> Tags;
  std::string CredentialName;
  bool IgnoreBackups = false;
  std::vector<std::string> IgnoreBackupsList;
  bool Alias = false;
  bool operator==(const Connection&) const = default;
};

using ConnectionMap = std::unordered_map<std::string, Connection>;

// An availability group: equal when both texts are equal byte for byte.
struct AGIdentifier {
  std::string Domain;
  std::string Name;
  auto operator<=>(const AGIdentifier&) const = default;
};

using AGMap = std::map<AGIdentifier, std::string>;

}  // namespace c2
