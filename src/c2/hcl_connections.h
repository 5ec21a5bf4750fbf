#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "hcl/diagnostic.h"
#include "hcl/pos.h"

namespace c2 {

// The body of a `defaults` block. Every attribute may be left out, which is
// told apart from an empty or false value.
struct Defaults {
  std::optional<std::vector<std::string>> Tags;
  std::optional<std::string> Credential;
  std::optional<bool> IgnoreBackups;
  std::optional<std::vector<std::string>> IgnoreBackupsList;
  bool operator==(const Defaults&) const = default;
};

// One `server` block.
struct Instance {
  std::string ID;  // the block's label
  std::optional<std::string> Server;
  std::optional<std::string> DisplayName;
  std::optional<std::vector<std::string>> Tags;
  std::optional<std::string> Key;
  std::optional<std::string> Credential;
  std::optional<bool> IgnoreBackups;
  std::optional<std::vector<std::string>> IgnoreBackupsList;
  std::optional<bool> Alias;
  bool operator==(const Instance&) const = default;
};

// One `ag_name` block: a display name for an availability group.
struct AGName {
  std::string Domain;
  std::string Name;
  std::string DisplayName;
  bool operator==(const AGName&) const = default;
};

// One decoded server configuration file.
struct ConnectionFile {
  std::optional<c2::Defaults> Defaults;
  std::vector<Instance> Instances;
  std::vector<AGName> AGNames;
  // Where the blocks are, as byte spans of the decoded bytes: each server
  // block's label (beside Instances) and each ag_name block's type word
  // (beside AGNames). Equality compares what the file holds, not where.
  std::vector<hcl::Span> InstanceLabels;
  std::vector<hcl::Span> AGNameSpans;
  bool operator==(const ConnectionFile& o) const {
    return Defaults == o.Defaults && Instances == o.Instances && AGNames == o.AGNames;
  }
};

// Decodes one file's bytes (after FixSlashes). `filename` only names the file
// in diagnostics. On failure the diagnostics hold every problem found.
struct Decoded {
  std::optional<ConnectionFile> file;
  hcl::Diagnostics diags;
};
Decoded decode(std::string_view filename, std::string bytes);

// The same as an error value: the problem report's text is the error's text.
base::Result<ConnectionFile> decodeFile(std::string_view filename, std::string bytes);

}  // namespace c2
