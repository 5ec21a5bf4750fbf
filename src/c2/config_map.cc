#include "c2/config_map.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/unicode.h"
#include "c2/files.h"
#include "tags/tags.h"

namespace c2 {

namespace {

bool asciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void addServer(const Instance& in, const std::optional<Defaults>& defaults, Load& load) {
  Connection c;
  std::optional<std::vector<std::string>> listSoFar;
  if (defaults) {
    if (defaults->Credential) c.CredentialName = *defaults->Credential;
    if (defaults->Tags) c.Tags = *defaults->Tags;
    if (defaults->IgnoreBackupsList) c.IgnoreBackupsList = *defaults->IgnoreBackupsList;
    if (defaults->IgnoreBackups) c.IgnoreBackups = *defaults->IgnoreBackups;
  }
  std::string key = normaliseKey(in.Key ? *in.Key : in.ID);
  if (!validKey(key)) {
    load.messages.push_back("invalid key: '" + key + "'");
    return;
  }
  c.Key = key;
  c.Server = in.Server ? *in.Server : in.ID;
  c.DisplayName = in.DisplayName.value_or("");
  if (in.Tags) {
    std::optional<std::vector<std::string>> current = c.Tags;
    c.Tags = tags::Merge({&current, &in.Tags});
  }
  if (in.Credential) c.CredentialName = *in.Credential;
  if (in.IgnoreBackups) c.IgnoreBackups = *in.IgnoreBackups;
  if (in.IgnoreBackupsList) {
    std::optional<std::vector<std::string>> current = c.IgnoreBackupsList;
    c.IgnoreBackupsList = tags::Merge({&current, &in.IgnoreBackupsList});
  }
  for (auto& name : c.IgnoreBackupsList) name = base::toLower(name);
  c.Alias = in.Alias.value_or(false);
  if (load.connections.count(key) != 0) {
    load.messages.push_back("duplicate key: '" + key + "'");
    return;
  }
  load.connections.emplace(key, std::move(c));
}

void addAGName(const AGName& ag, Load& load) {
  AGIdentifier id{ag.Domain, ag.Name};
  if (load.agNames.count(id) != 0) {
    load.messages.push_back("duplicate AG: domain='" + ag.Domain + "', ag='" + ag.Name + "'");
    return;
  }
  load.agNames.emplace(std::move(id), ag.DisplayName);
}

}  // namespace

std::string normaliseKey(std::string_view key) {
  std::string k(key);
  std::replace(k.begin(), k.end(), '\\', '-');
  return base::toLower(base::trimSpace(k));
}

bool validKey(std::string_view key) {
  if (key.empty() || !asciiAlnum(key[0])) return false;
  return std::all_of(key.begin() + 1, key.end(),
                     [](char c) { return asciiAlnum(c) || c == '-' || c == '_' || c == '.'; });
}

Load makeMap(std::vector<std::string> files, const std::vector<ConnectionFile>& decoded) {
  Load load;
  load.files = std::move(files);
  for (const auto& f : decoded) {
    for (const auto& in : f.Instances) addServer(in, f.Defaults, load);
    for (const auto& ag : f.AGNames) addAGName(ag, load);
  }
  return load;
}

namespace {

Load failed(base::Error e) {
  Load load;
  load.error = std::move(e);
  return load;
}

// Reads and decodes one file.
base::Result<ConnectionFile> readAndDecode(platform::FileSystem& fs, const std::string& name) {
  auto bytes = ReadFile(fs, name);
  if (!bytes) return base::Fail(std::move(bytes).error().wrap("readfile"));
  return decodeFile(name, std::move(*bytes));
}

// Below this many files the load runs on the calling thread alone.
constexpr size_t kParallelFrom = 32;

// Reads and decodes the files on every core. The results are taken in file
// order afterwards, so what a caller sees (the read hook, the first failure,
// the maps) is the same as for a load on one thread; a worker only skips
// files after one that already failed.
std::vector<std::optional<base::Result<ConnectionFile>>> decodeAll(platform::FileSystem& fs,
                                                                   const std::vector<std::string>& names) {
  std::vector<std::optional<base::Result<ConnectionFile>>> results(names.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> firstFailure{names.size()};
  auto work = [&] {
    for (size_t i = next++; i < names.size(); i = next++) {
      if (i > firstFailure.load()) continue;
      results[i] = readAndDecode(fs, names[i]);
      if (!results[i]->ok()) {
        size_t seen = firstFailure.load();
        while (i < seen && !firstFailure.compare_exchange_weak(seen, i)) {
        }
      }
    }
  };
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < cores && t < names.size(); ++t) helpers.emplace_back(work);
  work();
  for (auto& t : helpers) t.join();
  return results;
}

Load loadFiles(platform::FileSystem& fs, std::vector<std::string> names, const ReadHook& onRead) {
  std::vector<ConnectionFile> decoded;
  decoded.reserve(names.size());
  if (names.size() < kParallelFrom) {
    for (const auto& name : names) {
      if (onRead) onRead(name);
      auto file = readAndDecode(fs, name);
      if (!file) return failed(std::move(file).error());
      decoded.push_back(std::move(*file));
    }
    return makeMap(std::move(names), decoded);
  }
  auto results = decodeAll(fs, names);
  for (size_t i = 0; i < names.size(); ++i) {
    if (onRead) onRead(names[i]);
    auto& file = *results[i];
    if (!file) return failed(std::move(file).error());
    decoded.push_back(std::move(*file));
  }
  return makeMap(std::move(names), decoded);
}

}  // namespace

Load GetHCLFiles(platform::FileSystem& fs, const ReadHook& onRead) {
  auto names = FindHCLFiles(fs);
  if (!names) return failed(std::move(names).error().wrap("findhclfiles"));
  return loadFiles(fs, std::move(*names), onRead);
}

Load loadFolder(platform::FileSystem& fs, const std::string& root, const ReadHook& onRead) {
  return loadFiles(fs, find(fs, root, ".hcl"), onRead);
}

}  // namespace c2
