#include "c2/config_map.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "base/unicode.h"
#include "c2/files.h"
#include "c2/parallel.h"
#include "c2/run_share.h"
#include "tags/tags.h"

namespace c2 {

namespace {

bool asciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A server block resolved on its own is the entry it gives (with its
// normalised key, valid or not) and these facts about it. The entry's own
// lists are lower-cased, sorted and without repeats already; what the file's
// defaults fill in comes later (applyDefaults), as they may follow the block.
struct Resolved {
  bool valid = false;
  // Which of the fields that defaults fill the block gave itself.
  bool ownTags = false, ownCredential = false, ownIgnoreBackups = false, ownIgnoreList = false;
  hcl::Span label;  // where the key is written: the key attribute's value, else the label
};

// A sorted list without repeats of `texts`, kept in `store`.
TextList sortedList(std::vector<std::string_view>& texts, TextStore& store) {
  tags::SortUnique(texts);
  return {store.keepList(texts)};
}

// `text` lower-cased in `out`.
void lowerInto(std::string_view text, std::string& out) {
  // ASCII maps to ASCII, so plain text skips the per-character lookups.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.assign(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return;
  }
  out = base::toLower(text);
}

// What each byte of a key becomes on its own: ASCII letters lower-cased and
// "\\" as "-"; 0 for a byte that only the whole key's treatment maps (not
// ASCII, or NUL).
constexpr std::array<char, 256> kKeyBytes = [] {
  std::array<char, 256> t{};
  for (int b = 1; b < 0x80; ++b) {
    const char c = static_cast<char>(b);
    t[b] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c == '\\' ? '-' : c;
  }
  return t;
}();

// normaliseKey() into `out`, whose room is reused.
void normaliseKeyInto(std::string_view key, std::string& out) {
  auto whole = [&] {
    lowerInto(base::trimSpace(key), out);
    std::replace(out.begin(), out.end(), '\\', '-');
  };
  // Most keys are ASCII without white space at either end: each byte is
  // mapped on its own.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  if (!key.empty() && (space(key.front()) || space(key.back()))) return whole();
  out.resize(key.size());
  for (size_t i = 0; i < key.size(); ++i) {
    const char mapped = kKeyBytes[static_cast<unsigned char>(key[i])];
    if (mapped == 0) return whole();
    out[i] = mapped;
  }
}

// Resolves a block's own fields into `c`, its texts copied once into `store`;
// `scratch` and `work` are room that is reused from block to block.
Resolved resolveOwn(const InstanceView& in, hcl::Span label, Connection& c, TextStore& store,
                    std::vector<std::string_view>& scratch, std::string& work) {
  Resolved r;
  r.label = label;
  normaliseKeyInto(in.Key ? *in.Key : in.ID, work);
  c.Key = store.keep(work);
  r.valid = validKey(c.Key);
  if (!r.valid) return r;
  // Tags and database names compare without case.
  auto lowered = [&](std::span<const std::string_view> texts) {
    scratch.clear();
    for (std::string_view t : texts) {
      if (tags::IsLower(t)) {
        scratch.push_back(store.keep(t));
      } else {
        lowerInto(t, work);
        scratch.push_back(store.keep(work));
      }
    }
    return sortedList(scratch, store);
  };
  // The server name is most often the label, which is often the key as well.
  const std::string_view server = in.Server ? *in.Server : in.ID;
  c.Server = server == c.Key ? c.Key : store.keep(server);
  if (in.DisplayName) c.DisplayName = store.keep(*in.DisplayName);
  if ((r.ownTags = in.Tags.has_value())) c.Tags = lowered(*in.Tags);
  if ((r.ownCredential = in.Credential.has_value())) c.CredentialName = store.keep(*in.Credential);
  if ((r.ownIgnoreBackups = in.IgnoreBackups.has_value())) c.IgnoreBackups = *in.IgnoreBackups;
  if ((r.ownIgnoreList = in.IgnoreBackupsList.has_value())) c.IgnoreBackupsList = lowered(*in.IgnoreBackupsList);
  c.Alias = in.Alias.value_or(false);
  return r;
}

// Where a finding about a block's key points: where the key is written.
hcl::Span keySpan(const InstanceView& in, hcl::Span label) { return in.KeySpan.value_or(label); }

// Room for a block's list reserved up front, which most lists fit.
constexpr size_t kListsOftenUpTo = 16;

// One run of a large file resolved straight into the places of the file's
// lists (Records::split), its texts kept in a store of its own.
class PreparedRun final : public Records {
 public:
  PreparedRun(uint32_t offset, RunShare<Connection> entries, RunShare<Resolved> resolved, RunShare<AGName> agNames,
              RunShare<hcl::Span> agSpans)
      : entries(std::move(entries)),
        resolved(std::move(resolved)),
        agNames(std::move(agNames)),
        agSpans(std::move(agSpans)),
        offset_(offset) {
    scratch_.reserve(kListsOftenUpTo);
  }

  void server(const InstanceView& in, hcl::Span label) override {
    resolved.next() = resolveOwn(in, shifted(keySpan(in, label), offset_), entries.next(), texts, scratch_, work_);
  }
  void agName(AGName&& ag, hcl::Span at) override {
    agNames.next() = std::move(ag);
    agSpans.next() = shifted(at, offset_);
  }

  TextStore texts;
  RunShare<Connection> entries;
  RunShare<Resolved> resolved;
  RunShare<AGName> agNames;
  RunShare<hcl::Span> agSpans;

 private:
  uint32_t offset_;
  std::vector<std::string_view> scratch_;
  std::string work_;
};

// One decoded file made ready for the maps: its server blocks resolved as
// they were decoded, then the file's defaults applied. Everything that does
// not depend on other files is done here, so that it can run on any thread;
// adding it to the maps is what must happen in file order. The entries'
// texts live in `texts`.
class Prepared final : public Records {
 public:
  void expect(const RunShape& shape) override {
    entries.reserve(shape.servers);
    resolved.reserve(shape.servers);
    agNames.reserve(shape.agNames);
    agSpans.reserve(shape.agNames);
    scratch_.reserve(kListsOftenUpTo);
  }
  void server(const InstanceView& in, hcl::Span label) override {
    resolved.push_back(resolveOwn(in, keySpan(in, label), entries.emplace_back(), texts, scratch_, work_));
  }
  void agName(AGName&& ag, hcl::Span at) override {
    agNames.push_back(std::move(ag));
    agSpans.push_back(at);
  }
  std::vector<std::unique_ptr<Records>> split(std::span<const RunShape> runs) override {
    auto entryShares = shareOut(entries, runs, &RunShape::servers);
    auto resolvedShares = shareOut(resolved, runs, &RunShape::servers);
    auto agShares = shareOut(agNames, runs, &RunShape::agNames);
    auto spanShares = shareOut(agSpans, runs, &RunShape::agNames);
    std::vector<std::unique_ptr<Records>> out;
    for (size_t r = 0; r < runs.size(); ++r)
      out.push_back(std::make_unique<PreparedRun>(runs[r].offset, std::move(entryShares[r]),
                                                  std::move(resolvedShares[r]), std::move(agShares[r]),
                                                  std::move(spanShares[r])));
    return out;
  }
  void join(std::vector<std::unique_ptr<Records>>&& runs) override {
    auto run = [&runs](size_t r) -> PreparedRun& { return static_cast<PreparedRun&>(*runs[r]); };
    for (size_t r = 0; r < runs.size(); ++r) texts.take(std::move(run(r).texts));
    settle(
        entries, runs.size(), [&](size_t r) -> auto& { return run(r).entries; });
    settle(
        resolved, runs.size(), [&](size_t r) -> auto& { return run(r).resolved; });
    settle(
        agNames, runs.size(), [&](size_t r) -> auto& { return run(r).agNames; });
    settle(
        agSpans, runs.size(), [&](size_t r) -> auto& { return run(r).agSpans; });
  }

  // The same records without their texts, which the entries still show: for
  // a load that keeps this one's texts alive by other means.
  Prepared recordsOnly() const {
    Prepared p;
    p.entries = entries;
    p.resolved = resolved;
    p.agNames = agNames;
    p.agSpans = agSpans;
    return p;
  }

  TextStore texts;
  std::vector<Connection> entries;  // one per server block,
  std::vector<Resolved> resolved;   // and what is known of it beside
  std::vector<AGName> agNames;
  std::vector<hcl::Span> agSpans;

 private:
  std::vector<std::string_view> scratch_;
  std::string work_;
};

// What a file's defaults give every server block, kept once per file.
struct FileDefaults {
  const Defaults* given = nullptr;
  TextList tags;     // as written, for blocks without tags
  TextList ignored;  // lower-cased, for blocks without a list
  std::string_view credential;
  std::vector<std::string_view> lowerTags, lowerIgnored;  // to merge with a block's lists
};

FileDefaults fileDefaults(const Defaults& defaults, TextStore& store) {
  FileDefaults d;
  d.given = &defaults;
  if (defaults.Credential) d.credential = store.keep(*defaults.Credential);
  auto keep = [&store](std::string&& t) { return store.keep(t); };
  auto asWritten = [&store](const std::vector<std::string>& texts) {
    std::vector<std::string_view> views;
    views.reserve(texts.size());
    for (const auto& t : texts) views.push_back(store.keep(t));
    return views;
  };
  if (defaults.Tags) {
    std::vector<std::string_view> tags = asWritten(*defaults.Tags);
    d.tags = {store.keepList(tags)};
    tags::AddLowered(tags, d.lowerTags, keep);
  }
  if (defaults.IgnoreBackupsList) {
    tags::AddLowered(asWritten(*defaults.IgnoreBackupsList), d.lowerIgnored, keep);
    d.ignored = {store.keepList(d.lowerIgnored)};
  }
  return d;
}

// Fills in what the file's defaults give a block that did not give it: the
// defaults' tags as written, their database names lower-cased; a block's own
// lists are merged with the defaults' ones.
void applyDefaults(Connection& c, const Resolved& r, const FileDefaults& d, TextStore& store,
                   std::vector<std::string_view>& scratch) {
  if (!r.valid) return;
  auto merged = [&](const std::vector<std::string_view>& defaults, const TextList& own) {
    scratch.assign(defaults.begin(), defaults.end());
    scratch.insert(scratch.end(), own.begin(), own.end());
    return sortedList(scratch, store);
  };
  if (!r.ownTags) {
    c.Tags = d.tags;
  } else if (!d.lowerTags.empty()) {
    c.Tags = merged(d.lowerTags, c.Tags);
  }
  if (!r.ownCredential) c.CredentialName = d.credential;
  if (!r.ownIgnoreBackups && d.given->IgnoreBackups) c.IgnoreBackups = *d.given->IgnoreBackups;
  if (!r.ownIgnoreList) {
    c.IgnoreBackupsList = d.ignored;
  } else if (!d.lowerIgnored.empty()) {
    c.IgnoreBackupsList = merged(d.lowerIgnored, c.IgnoreBackupsList);
  }
}

// From this many server blocks on, a file's defaults are applied on every core.
constexpr size_t kResolveOnAllCoresFrom = 4096;

void applyDefaults(Prepared& p, const std::optional<Defaults>& defaults) {
  if (!defaults) return;
  const FileDefaults d = fileDefaults(*defaults, p.texts);
  const size_t n = p.entries.size();
  auto applySlice = [&](size_t begin, size_t end, TextStore& store) {
    std::vector<std::string_view> scratch;
    scratch.reserve(2 * kListsOftenUpTo);
    for (size_t i = begin; i < end; ++i) applyDefaults(p.entries[i], p.resolved[i], d, store, scratch);
  };
  // Asking for the cores reads a system file: only a large file asks.
  const unsigned slices = n >= kResolveOnAllCoresFrom ? cores() : 1;
  if (slices == 1) {
    applySlice(0, n, p.texts);
    return;
  }
  // Each slice keeps what it merges in a store of its own.
  std::vector<TextStore> stores(slices);
  runInParallel(slices, [&](unsigned t) { applySlice(t * n / slices, (t + 1) * n / slices, stores[t]); });
  for (auto& s : stores) p.texts.take(std::move(s));
}

// Where the kept entries came from, for a load that finds the kept entry of
// each duplicate. A server entry is known by its index in the map, which the
// entries' places follow. An availability group is known by its map node,
// which never moves: every kept group is noted in a list, which costs far
// less than a map of them all, and the few that a duplicate points at are
// looked up in it once, when the load is done.
class FirstSeen {
 public:
  void keptServer(Where where) { servers_.push_back(where); }
  // Room for `more` server entries, grown by at least half at a time.
  void expectServers(size_t more) {
    const size_t need = servers_.size() + more;
    if (need > servers_.capacity()) servers_.reserve(std::max(need, servers_.capacity() + servers_.capacity() / 2));
  }
  Where server(size_t entry) const { return servers_[entry]; }

  void keptAG(const void* entry, Where where) { ags_.emplace_back(entry, where); }
  // The finding numbered `finding` of the load is a duplicate of `entry`.
  void duplicateAG(size_t finding, const void* entry) { wanted_[entry].push_back(finding); }

  void resolve(Load& load) {
    if (wanted_.empty()) return;
    for (const auto& [entry, where] : ags_) {
      auto it = wanted_.find(entry);
      if (it == wanted_.end()) continue;
      for (size_t i : it->second) load.findings[i].first = where;
    }
  }

 private:
  std::vector<Where> servers_;
  std::vector<std::pair<const void*, Where>> ags_;
  std::unordered_map<const void*, std::vector<size_t>> wanted_;
};

// Adds one prepared file (number `file` of the load) to the maps; keys and
// groups already there are reported, not replaced. With `seen`, each
// duplicate also gets where its kept entry is.
void add(Prepared&& p, Load& load, size_t file = 0, FirstSeen* seen = nullptr) {
  load.connections.texts().take(std::move(p.texts));
  if (seen != nullptr) seen->expectServers(p.entries.size());
  const std::vector<Resolved>& resolved = p.resolved;
  auto valid = [&](const Connection& c, size_t i) {
    if (resolved[i].valid) return true;
    load.findings.push_back(
        {Rule::InvalidKey, "invalid key: '" + std::string(c.Key) + "'", {file, resolved[i].label}, std::nullopt});
    return false;
  };
  auto taken = [&](const Connection& c, size_t i, bool added, size_t entry) {
    if (added) {
      if (seen != nullptr) seen->keptServer(Where{file, resolved[i].label});
      return;
    }
    std::optional<Where> first;
    if (seen != nullptr) first = seen->server(entry);
    load.findings.push_back(
        {Rule::DuplicateKey, "duplicate key: '" + std::string(c.Key) + "'", {file, resolved[i].label}, first});
  };
  // By reference: a std::function holds that without the heap.
  load.connections.addAll(std::move(p.entries), std::cref(valid), std::cref(taken));
  for (size_t i = 0; i < p.agNames.size(); ++i) {
    AGName& ag = p.agNames[i];
    hcl::Span span = i < p.agSpans.size() ? p.agSpans[i] : hcl::Span{};
    AGIdentifier id{std::move(ag.Domain), std::move(ag.Name)};
    if (auto it = load.agNames.find(id); it != load.agNames.end()) {
      if (seen != nullptr) seen->duplicateAG(load.findings.size(), &it->first);
      load.findings.push_back({Rule::DuplicateAGName,
                               "duplicate AG: domain='" + id.Domain + "', ag='" + id.Name + "'",
                               {file, span},
                               std::nullopt});
      continue;
    }
    auto slot = load.agNames.emplace(std::move(id), std::move(ag.DisplayName)).first;
    if (seen != nullptr) seen->keptAG(&slot->first, Where{file, span});
  }
}

}  // namespace

std::string normaliseKey(std::string_view key) {
  std::string k;
  normaliseKeyInto(key, k);
  return k;
}

bool validKey(std::string_view key) {
  if (key.empty() || !asciiAlnum(key[0])) return false;
  return std::all_of(key.begin() + 1, key.end(),
                     [](char c) { return asciiAlnum(c) || c == '-' || c == '_' || c == '.'; });
}

namespace {

Load failed(base::Error e) {
  Load load;
  load.error = std::move(e);
  return load;
}

// One file read, decoded and prepared, or why it could not be.
struct FileResult {
  size_t bytes = 0;  // read from the file
  std::optional<Prepared> prepared;
  std::optional<base::Error> readError;
  hcl::Diagnostics diags;  // when it could not be decoded

  // The error a load reports for a file that failed.
  base::Error error() const { return readError ? *readError : base::Error(diags.text()); }
};

// A file this large readies the heap of the thread that reads it, and the
// room it takes in a read buffer is not kept for the next file.
constexpr size_t kLargeFile = size_t{1} << 20;

// The read buffer of one thread of a load, reused from file to file: the
// tree of a file keeps views of the rewritten copy, never of these bytes.
platform::FileBytes readBuffer(const LoadOptions& options) {
  return platform::FileBytes([&options](size_t bytes) {
    // The bytes read and their rewritten copy take about twice its size on
    // this thread; the records gathered from its runs then reuse the first.
    constexpr size_t kHeapPerByte = 2;
    if (options.readyHeap && bytes >= kLargeFile) options.readyHeap(bytes * kHeapPerByte);
  });
}

FileResult readAndPrepare(platform::FileSystem& fs, const std::string& name, const LoadOptions& options,
                          platform::FileBytes& buffer) {
  FileResult out;
  auto bytes = ReadFile(fs, name, buffer);
  out.bytes = buffer.size();
  if (buffer.capacity() >= kLargeFile) buffer.release();
  if (!bytes) {
    out.readError = std::move(bytes).error().wrap("readfile");
    return out;
  }
  DecodedRecords file = decodeRecords(
      name, std::move(*bytes), [] { return std::make_unique<Prepared>(); }, options.parts, options.readyHeap);
  if (!file.records) {
    out.diags = std::move(file.diags);
    return out;
  }
  Prepared& p = static_cast<Prepared&>(*file.records);
  applyDefaults(p, file.defaults);
  out.prepared = std::move(p);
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

  // Makes room for about `servers` entries up front.
  void expect(size_t servers, Load& load) {
    load.connections.reserve(servers);
    if (collect_) seen_.expectServers(servers);
  }

  // Fills in where the entries that duplicates point at came from.
  void finish(Load& load) { seen_.resolve(load); }

 private:
  bool collect_;
  FirstSeen seen_;
};

// The load of the files `names` on the calling thread, in order: each
// file's result is what `result` gives for it (by its index and name).
// Room for `servers` entries is made up front.
using ResultOf = std::function<FileResult(size_t i, const std::string& name, Load& load)>;
Load loadInOrder(std::vector<std::string> names, const LoadOptions& options, const ResultOf& result,
                 size_t servers = 0) {
  Load load;
  Collector collector(options);
  if (servers > 0) collector.expect(servers, load);
  for (size_t i = 0; i < names.size(); ++i) {
    if (!collector.take(result(i, names[i], load), i, load)) return failed(std::move(*load.error));
  }
  collector.finish(load);
  load.files = std::move(names);
  return load;
}

// Below this many files the load runs on the calling thread alone.
constexpr size_t kParallelFrom = 32;

// The heap a thread beside the walk readies before its first file: room for
// what its files take while the walk goes on, before the first few taken
// tell its share. One large page, less what the allocator keeps at the
// start of a thread's heap, so that the room ends within the first one.
constexpr size_t kFirstFilesHeap = (size_t{2} << 20) - (size_t{64} << 10);

// The load of the files a walk finds, told to it one by one in walk order.
// From the kParallelFrom-th file on, threads beside the walk read, decode
// and prepare the files found so far, so that the walk costs no time of its
// own; once the walk is over, the calling thread decodes too and takes the
// results in file order, adding each to the maps as soon as it is there, so
// a decoded file is dropped right after and the maps grow while the other
// files are still being read. What a caller sees (the read hook, the first
// failure, the maps and findings) is the same as for a load on one thread.
class ParallelLoad {
 public:
  ParallelLoad(platform::FileSystem& fs, const LoadOptions& options) : fs_(fs), options_(options) {}
  ParallelLoad(const ParallelLoad&) = delete;
  ParallelLoad& operator=(const ParallelLoad&) = delete;
  ~ParallelLoad() {
    stop_ = true;
    endWalk();
  }

  // The walk found the file `name`.
  void found(std::string name) {
    size_t count = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      files_.push_back(File{std::move(name), nullptr, false});
      count = files_.size();
    }
    named_.notify_all();
    if (count == kParallelFrom) {
      // Asking for the cores reads a system file: only many files ask.
      spent_.resize(cores());
      helpers_.emplace(cores() - 1, [this](unsigned t) { help(t); });
    }
  }

  // Once the walk is over: the load of every file it found.
  Load run(const ReadHook& onRead) {
    endWalk();
    if (!helpers_) {
      std::vector<std::string> names = takeNames();
      platform::FileBytes buffer = readBuffer(options_);
      return loadInOrder(std::move(names), options_, [&](size_t, const std::string& name, Load&) {
        if (onRead) onRead(name);
        return readAndPrepare(fs_, name, options_, buffer);
      });
    }
    Load load;
    platform::FileBytes buffer = readBuffer(options_);
    const bool whole = takeInOrder(load, onRead, buffer, 1 + helpers_->count());
    helpers_.reset();  // every helper is done once the results are taken or the load has failed
    if (whole) load.files = takeNames();
    return load;
  }

 private:
  // How many files tell how many entries the rest hold.
  static constexpr size_t kSampleFiles = 4;

  // One file the walk found and, once decoded, its result.
  struct File {
    std::string name;
    std::unique_ptr<FileResult> result;  // set with `ready`
    bool ready = false;                  // guarded by mutex_
    unsigned decodedBy = 0;              // the thread whose heap holds the result: 0 the calling one
  };

  void endWalk() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      walked_ = true;
    }
    named_.notify_all();
  }

  // A thread beside the walk and the calling thread: decodes files until
  // none is left.
  void help(unsigned t) {
    platform::FileBytes buffer = readBuffer(options_);
    if (options_.readyHeap) options_.readyHeap(kFirstFilesHeap);
    bool readied = false;
    while (decodeNext(buffer, t)) {
      // The texts of the files a thread decodes stay on its heap until
      // the load ends: readied once for its share, as soon as it is known.
      if (!readied && heapShare_ > 0 && options_.readyHeap) {
        options_.readyHeap(heapShare_);
        readied = true;
      }
    }
  }

  // Adds each file's result to the load in file order, as soon as it is
  // there. Returns false when the load failed (it is then the failure).
  bool takeInOrder(Load& load, const ReadHook& onRead, platform::FileBytes& buffer, unsigned threads) {
    Collector collector(options_);
    const size_t count = files_.size();  // the walk is over
    size_t entries = 0, bytes = 0;
    for (size_t i = 0; i < count; ++i) {
      File& file = awaitResult(i, buffer);
      if (onRead) onRead(file.name);
      FileResult& result = *file.result;
      if (result.prepared) entries += result.prepared->entries.size() + result.prepared->agNames.size();
      bytes += result.bytes;
      if (i + 1 == kSampleFiles) {
        const size_t more = entries * (count - kSampleFiles) / kSampleFiles;
        // The texts a thread keeps of its files and the room it decodes
        // them in take about twice the files' bytes.
        heapShare_ = 2 * bytes * (count - kSampleFiles) / kSampleFiles / threads;
        if (options_.expecting) options_.expecting(more);
        // Sized once for what the files suggest, rather than grown (and
        // its index rebuilt) again and again as their entries arrive.
        load.connections.reserve(more + more / 8);
      }
      const bool taken = collector.take(std::move(result), i, load);
      spend(file);
      if (!taken) {
        stop_ = true;
        load = failed(std::move(*load.error));
        return false;
      }
    }
    collector.finish(load);
    return true;
  }

  // The file numbered `i`, once the walk has found it; null when the walk
  // ended before.
  File* named(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    named_.wait(lock, [&] { return i < files_.size() || walked_; });
    return i < files_.size() ? &files_[i] : nullptr;
  }

  // What is left of a file's result once it is taken goes back to the
  // thread that made it, to be freed there: freeing it here would wait for
  // the lock of that thread's heap, which that thread takes all the time.
  void spend(File& file) {
    if (file.decodedBy == 0) {
      file.result.reset();
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    spent_[file.decodedBy].push_back(std::move(file.result));
  }

  // Claims the next file not yet taken and decodes it on thread `t`; false
  // when none is left.
  bool decodeNext(platform::FileBytes& buffer, unsigned t) {
    if (stop_) return false;
    if (t != 0) {
      // Freed here, on the thread that made them, once the lock is let go.
      std::vector<std::unique_ptr<FileResult>> spent;
      std::lock_guard<std::mutex> lock(mutex_);
      spent.swap(spent_[t]);
    }
    File* file = named(next_++);
    if (file == nullptr) return false;
    // A file's name never changes once found, and the list's items never move.
    auto result = std::make_unique<FileResult>(readAndPrepare(fs_, file->name, options_, buffer));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      file->result = std::move(result);
      file->decodedBy = t;
      file->ready = true;
    }
    done_.notify_all();
    return true;
  }

  // While file `i` is not decoded yet, decodes others; with none left, waits.
  File& awaitResult(size_t i, platform::FileBytes& buffer) {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (files_[i].ready) return files_[i];
      }
      if (!decodeNext(buffer, 0)) break;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return files_[i].ready; });
    return files_[i];
  }

  // The names of the files, in walk order; once no helper is left.
  std::vector<std::string> takeNames() {
    std::vector<std::string> names;
    names.reserve(files_.size());
    for (File& f : files_) names.push_back(std::move(f.name));
    return names;
  }

  platform::FileSystem& fs_;
  LoadOptions options_;
  std::deque<File> files_;  // grown under mutex_ by the walk; items never move
  bool walked_ = false;     // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable named_;  // a file was found, or the walk is over
  std::condition_variable done_;   // a file was decoded
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::atomic<size_t> heapShare_{0};  // bytes of heap each thread is to ready, once known
  // By thread: what is left of the results it made once they were taken.
  std::vector<std::vector<std::unique_ptr<FileResult>>> spent_;  // guarded by mutex_
  std::optional<Helpers> helpers_;                               // last: joined before the rest goes
};

}  // namespace

class KeptFile {
 public:
  explicit KeptFile(FileResult&& r) : readError_(std::move(r.readError)), diags_(std::move(r.diags)) {
    if (!r.prepared) return;
    texts_ = std::make_shared<const TextStore>(std::move(r.prepared->texts));
    prepared_ = std::move(r.prepared);
  }

  size_t servers() const { return prepared_ ? prepared_->entries.size() : 0; }

  // The file's result for one more load, whose map is to show the kept texts.
  FileResult forLoad(Load& load) const {
    FileResult r;
    r.readError = readError_;
    r.diags = diags_;
    if (prepared_) {
      load.connections.share(texts_);
      r.prepared = prepared_->recordsOnly();
    }
    return r;
  }

 private:
  std::optional<Prepared> prepared_;  // its texts moved to texts_
  std::shared_ptr<const TextStore> texts_;
  std::optional<base::Error> readError_;
  hcl::Diagnostics diags_;
};

Load GetHCLFiles(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const ReadHook& onRead) {
  return GetHCLFiles(fs, exeFolder, LoadOptions{}, onRead);
}

Load GetHCLFiles(platform::FileSystem& fs, const base::Result<std::string>& exeFolder, const LoadOptions& options,
                 const ReadHook& onRead) {
  auto root = Path(exeFolder);
  if (!root) return failed(std::move(root).error().wrap("path").wrap("findhclfiles"));
  return loadFolder(fs, *root, options, onRead);
}

Load loadFolder(platform::FileSystem& fs, const std::string& root, const ReadHook& onRead) {
  return loadFolder(fs, root, LoadOptions{}, onRead);
}

namespace {

// Adds what the walk met besides the files to their load.
void addWalkProblems(Found& found, const LoadOptions& options, Load& load) {
  for (Unlisted& u : found.unlisted) {
    u.error = std::move(u.error).wrap("findhclfiles");
    if (!load.unlisted) {
      load.unlisted = std::move(u.error);
      load.unlistedFolder = std::move(u.folder);
    } else {
      load.laterUnlisted.push_back(std::move(u));
    }
  }
  if (found.missing && options.collect && !load.error) load.error = std::move(found.missing)->wrap("findhclfiles");
}

}  // namespace

Load loadFolder(platform::FileSystem& fs, const std::string& root, const LoadOptions& options, const ReadHook& onRead) {
  ParallelLoad files(fs, options);
  Found found = findEach(fs, root, ".hcl", FindOptions{options.followRoot, options.collect},
                         [&files](std::string path) { files.found(std::move(path)); });
  Load load = files.run(onRead);
  addWalkProblems(found, options, load);
  return load;
}

Load loadFolderKept(platform::FileSystem& fs, const std::string& root, const LoadOptions& options,
                    const Keeping& keeping) {
  Found found = findAll(fs, root, ".hcl", FindOptions{options.followRoot, options.collect});
  std::vector<std::shared_ptr<const KeptFile>> kept(found.paths.size());
  std::vector<size_t> stale;
  for (size_t i = 0; i < kept.size(); ++i) {
    kept[i] = keeping.reuse ? keeping.reuse(found.paths[i]) : nullptr;
    if (!kept[i]) stale.push_back(i);
  }
  std::atomic<size_t> next{0};
  auto work = [&](unsigned) {
    platform::FileBytes buffer = readBuffer(options);
    for (size_t s = next++; s < stale.size(); s = next++)
      kept[stale[s]] = std::make_shared<const KeptFile>(readAndPrepare(fs, found.paths[stale[s]], options, buffer));
  };
  // Asking for the cores reads a system file: only many files ask.
  const size_t threads = stale.size() >= kParallelFrom ? std::min<size_t>(cores(), stale.size()) : 1;
  runInParallel(static_cast<unsigned>(threads), work);
  if (keeping.keep) {
    for (size_t i : stale) keeping.keep(found.paths[i], kept[i]);
  }

  size_t servers = 0;
  for (const auto& k : kept) servers += k->servers();
  Load load = loadInOrder(
      std::move(found.paths), options, [&](size_t i, const std::string&, Load& into) { return kept[i]->forLoad(into); },
      servers);
  addWalkProblems(found, options, load);
  return load;
}

}  // namespace c2
