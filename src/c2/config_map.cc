#include "c2/config_map.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <thread>

#include "base/unicode.h"
#include "c2/files.h"
#include "tags/tags.h"

namespace c2 {

namespace {

bool asciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A server block resolved on its own: its normalised key and, when that key
// is valid, the entry it gives.
struct Resolved {
  std::string key;
  std::optional<Connection> connection;
  hcl::Span label;
};

// One decoded file made ready for the maps. Everything that does not depend
// on other files is done here, so that it can run on any thread; adding it to
// the maps is what must happen in file order.
struct Prepared {
  std::vector<Resolved> servers;
  std::vector<AGName> agNames;
  std::vector<hcl::Span> agSpans;
};

Resolved resolve(Instance&& in, const std::optional<Defaults>& defaults) {
  Resolved r;
  r.key = normaliseKey(in.Key ? *in.Key : in.ID);
  if (!validKey(r.key)) return r;
  static const std::optional<std::vector<std::string>> kNone;
  const auto& defaultTags = defaults ? defaults->Tags : kNone;
  const auto& defaultIgnored = defaults ? defaults->IgnoreBackupsList : kNone;
  Connection& c = r.connection.emplace();
  c.Key = r.key;
  c.Server = in.Server ? std::move(*in.Server) : std::move(in.ID);
  c.DisplayName = std::move(in.DisplayName).value_or("");
  if (in.Tags) {
    c.Tags = tags::Merge({&defaultTags, &in.Tags});
  } else if (defaultTags) {
    c.Tags = *defaultTags;
  }
  if (in.Credential) {
    c.CredentialName = std::move(*in.Credential);
  } else if (defaults && defaults->Credential) {
    c.CredentialName = *defaults->Credential;
  }
  if (in.IgnoreBackups) {
    c.IgnoreBackups = *in.IgnoreBackups;
  } else if (defaults && defaults->IgnoreBackups) {
    c.IgnoreBackups = *defaults->IgnoreBackups;
  }
  // Database names compare without case; Merge lower-cases what it merges.
  if (in.IgnoreBackupsList) {
    c.IgnoreBackupsList = tags::Merge({&defaultIgnored, &in.IgnoreBackupsList});
  } else if (defaultIgnored) {
    c.IgnoreBackupsList = *defaultIgnored;
    for (auto& name : c.IgnoreBackupsList) name = base::toLower(name);
  }
  c.Alias = in.Alias.value_or(false);
  return r;
}

// From this many server blocks on, a file's blocks are resolved on every core.
constexpr size_t kResolveOnAllCoresFrom = 4096;

Prepared prepare(ConnectionFile&& f) {
  Prepared p;
  const size_t n = f.Instances.size();
  p.servers.resize(n);
  auto resolveSlice = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      p.servers[i] = resolve(std::move(f.Instances[i]), f.Defaults);
      if (i < f.InstanceLabels.size()) p.servers[i].label = f.InstanceLabels[i];
    }
  };
  // Asking for the cores reads a system file: only a large file asks.
  const size_t cores = n >= kResolveOnAllCoresFrom ? std::max(1u, std::thread::hardware_concurrency()) : 1;
  if (cores > 1) {
    std::vector<std::thread> helpers;
    size_t t = 1;
    for (; t < cores; ++t) {
      try {
        helpers.emplace_back(resolveSlice, t * n / cores, (t + 1) * n / cores);
      } catch (const std::system_error&) {
        break;  // no thread to be had: this one resolves the slices left
      }
    }
    resolveSlice(0, n / cores);
    resolveSlice(t * n / cores, n);
    for (auto& h : helpers) h.join();
  } else {
    resolveSlice(0, n);
  }
  p.agNames = std::move(f.AGNames);
  p.agSpans = std::move(f.AGNameSpans);
  return p;
}

// Where the kept entries came from, for a load that locates its messages.
// Map nodes never move, so the address of a node's key names the entry.
// Every kept entry is noted in a list, which costs far less than a map of
// them all; the few entries that a duplicate points at are looked up in it
// once, when the load is done.
class FirstSeen {
 public:
  void kept(const void* entry, Where where) { kept_.emplace_back(entry, where); }
  void duplicate(size_t located, const void* entry) { wanted_[entry].push_back(located); }

  void resolve(Load& load) {
    if (wanted_.empty()) return;
    for (const auto& [entry, where] : kept_) {
      auto it = wanted_.find(entry);
      if (it == wanted_.end()) continue;
      for (size_t i : it->second) load.located[i].first = where;
    }
  }

 private:
  std::vector<std::pair<const void*, Where>> kept_;
  std::unordered_map<const void*, std::vector<size_t>> wanted_;
};

// Adds one prepared file (number `file` of the load) to the maps; keys and
// groups already there are reported, not replaced. With `seen`, every
// message is located too.
void add(Prepared&& p, Load& load, size_t file = 0, FirstSeen* seen = nullptr) {
  auto locate = [&](FindingKind kind, hcl::Span span) {
    if (seen != nullptr) load.located.push_back({kind, load.messages.size() - 1, {file, span}, std::nullopt});
  };
  for (auto& r : p.servers) {
    if (!r.connection) {
      load.messages.push_back("invalid key: '" + r.key + "'");
      locate(FindingKind::InvalidKey, r.label);
      continue;
    }
    auto [slot, added] = load.connections.try_emplace(std::move(r.key));
    if (!added) {
      load.messages.push_back("duplicate key: '" + slot->first + "'");
      if (seen != nullptr) {
        locate(FindingKind::DuplicateKey, r.label);
        seen->duplicate(load.located.size() - 1, &slot->first);
      }
      continue;
    }
    slot->second = std::move(*r.connection);
    if (seen != nullptr) seen->kept(&slot->first, Where{file, r.label});
  }
  for (size_t i = 0; i < p.agNames.size(); ++i) {
    AGName& ag = p.agNames[i];
    hcl::Span span = i < p.agSpans.size() ? p.agSpans[i] : hcl::Span{};
    AGIdentifier id{std::move(ag.Domain), std::move(ag.Name)};
    if (auto it = load.agNames.find(id); it != load.agNames.end()) {
      load.messages.push_back("duplicate AG: domain='" + id.Domain + "', ag='" + id.Name + "'");
      if (seen != nullptr) {
        locate(FindingKind::DuplicateAG, span);
        seen->duplicate(load.located.size() - 1, &it->first);
      }
      continue;
    }
    auto slot = load.agNames.emplace(std::move(id), std::move(ag.DisplayName)).first;
    if (seen != nullptr) seen->kept(&slot->first, Where{file, span});
  }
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
  for (const auto& f : decoded) add(prepare(ConnectionFile(f)), load);
  return load;
}

namespace {

Load failed(base::Error e) {
  Load load;
  load.error = std::move(e);
  return load;
}

// One file read, decoded and prepared, or why it could not be.
struct FileResult {
  std::optional<Prepared> prepared;
  std::optional<base::Error> readError;
  hcl::Diagnostics diags;  // when it could not be decoded

  // The error a load reports for a file that failed.
  base::Error error() const { return readError ? *readError : base::Error(diags.text()); }
};

FileResult readAndPrepare(platform::FileSystem& fs, const std::string& name) {
  FileResult out;
  auto bytes = ReadFile(fs, name);
  if (!bytes) {
    out.readError = std::move(bytes).error().wrap("readfile");
    return out;
  }
  Decoded file = decode(name, std::move(*bytes));
  if (!file.file) {
    out.diags = std::move(file.diags);
    return out;
  }
  out.prepared = prepare(std::move(*file.file));
  return out;
}

// Takes one file's result into the load. Returns false when a load that does
// not collect must end (its error is then set).
class Collector {
 public:
  explicit Collector(const LoadOptions& options) : collect_(options.collect) {}

  bool take(FileResult&& r, size_t i, Load& load) {
    if (!r.prepared) {
      if (!load.error) load.error = r.error();
      if (!collect_) return false;
      load.failures.push_back({i, std::move(r.readError), std::move(r.diags)});
      return true;
    }
    add(std::move(*r.prepared), load, i, collect_ ? &seen_ : nullptr);
    return true;
  }

  // Fills in where the entries that duplicates point at came from.
  void finish(Load& load) { seen_.resolve(load); }

 private:
  bool collect_;
  FirstSeen seen_;
};

// Below this many files the load runs on the calling thread alone.
constexpr size_t kParallelFrom = 32;

// Reads, decodes and prepares the files on every core while the calling
// thread takes the results in file order and adds each to the maps as soon
// as it is there, so a decoded file is dropped right after and the maps grow while
// the other files are still being read. What a caller sees (the read hook,
// the first failure, the maps and messages) is the same as for a load on one
// thread.
class ParallelLoad {
 public:
  ParallelLoad(platform::FileSystem& fs, std::vector<std::string> names, const LoadOptions& options)
      : fs_(fs), names_(std::move(names)), options_(options), results_(names_.size()), ready_(names_.size()) {}

  Load run(const ReadHook& onRead) {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < cores && t < names_.size(); ++t)
      helpers.emplace_back([this] {
        while (decodeNext()) {
        }
      });
    Load load;
    Collector collector(options_);
    size_t entries = 0;
    for (size_t i = 0; i < names_.size(); ++i) {
      awaitResult(i);
      if (onRead) onRead(names_[i]);
      FileResult file = std::move(*results_[i]);
      results_[i].reset();
      if (file.prepared) entries += file.prepared->servers.size() + file.prepared->agNames.size();
      if (i + 1 == kSampleFiles && options_.expecting)
        options_.expecting(entries * (names_.size() - kSampleFiles) / kSampleFiles);
      if (!collector.take(std::move(file), i, load)) {
        stop_ = true;
        for (auto& t : helpers) t.join();
        return failed(std::move(*load.error));
      }
    }
    collector.finish(load);
    for (auto& t : helpers) t.join();
    load.files = std::move(names_);
    return load;
  }

 private:
  // How many files tell how many entries the rest hold.
  static constexpr size_t kSampleFiles = 4;

  // Claims the next file not yet taken and decodes it; false when none is left.
  bool decodeNext() {
    if (stop_) return false;
    size_t i = next_++;
    if (i >= names_.size()) return false;
    results_[i] = readAndPrepare(fs_, names_[i]);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready_[i] = true;
    }
    done_.notify_all();
    return true;
  }

  // While file `i` is not decoded yet, decodes others; with none left, waits.
  void awaitResult(size_t i) {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ready_[i]) return;
      }
      if (!decodeNext()) break;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return ready_[i]; });
  }

  platform::FileSystem& fs_;
  std::vector<std::string> names_;
  LoadOptions options_;
  std::vector<std::optional<FileResult>> results_;
  std::vector<bool> ready_;  // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable done_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};
};

Load loadFiles(platform::FileSystem& fs, std::vector<std::string> names, const LoadOptions& options,
               const ReadHook& onRead) {
  if (names.size() >= kParallelFrom) {
    ParallelLoad parallel(fs, std::move(names), options);
    return parallel.run(onRead);
  }
  Load load;
  Collector collector(options);
  for (size_t i = 0; i < names.size(); ++i) {
    if (onRead) onRead(names[i]);
    if (!collector.take(readAndPrepare(fs, names[i]), i, load)) return failed(std::move(*load.error));
  }
  collector.finish(load);
  load.files = std::move(names);
  return load;
}

}  // namespace

Load GetHCLFiles(platform::FileSystem& fs, const ReadHook& onRead) {
  return GetHCLFiles(fs, LoadOptions{}, onRead);
}

Load GetHCLFiles(platform::FileSystem& fs, const LoadOptions& options, const ReadHook& onRead) {
  auto root = Path();
  if (!root) return failed(std::move(root).error().wrap("path").wrap("findhclfiles"));
  return loadFolder(fs, *root, options, onRead);
}

Load loadFolder(platform::FileSystem& fs, const std::string& root, const ReadHook& onRead) {
  return loadFolder(fs, root, LoadOptions{}, onRead);
}

Load loadFolder(platform::FileSystem& fs, const std::string& root, const LoadOptions& options,
                const ReadHook& onRead) {
  Found found = findAll(fs, root, ".hcl");
  Load load = loadFiles(fs, std::move(found.paths), options, onRead);
  if (found.unlisted) {
    load.unlisted = std::move(found.unlisted)->wrap("findhclfiles");
    load.unlistedFolder = std::move(found.unlistedFolder);
  }
  return load;
}

}  // namespace c2
