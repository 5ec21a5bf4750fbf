/*
 * Works out the events that lead from one snapshot to another. Paths in both give writes and mode
 * changes at once; the others are gathered as removed and created entries, paired by equal facts
 * into renames or moves, and what stays unpaired becomes creations and removals. The gathered
 * entries point into the two snapshots, so these must not change while the comparison runs.
 */
#include "watch/compare.h"

#include <string_view>
#include <unordered_map>

#include "platform/fs.h"

namespace watch {

namespace {

// Windows also accepts '/' between names, so either ends the parent there.
std::string_view parentOf(std::string_view path) {
  // The '\0' ends the set and is not searched for; where separator() is itself '/', the repeat
  // changes nothing.
  const char seps[] = {platform::separator(), '/', '\0'};
  auto pos = path.find_last_of(seps);
  if (pos == std::string_view::npos) return {};
  return path.substr(0, pos);
}

// Hashes exactly the facts that sameFacts compares.
struct FactsHash {
  size_t operator()(const FileFacts& f) const {
    // The name stays out of the hash, or a renamed file would not be found under its old facts.
    size_t h = std::hash<int64_t>{}(f.mtimeNs);
    h = h * 31 + std::hash<uint64_t>{}(f.size);
    h = h * 31 + f.mode;
    return h * 2 + (f.isDir ? 1 : 0);
  }
};
struct FactsEqual {
  bool operator()(const FileFacts& a, const FileFacts& b) const { return sameFacts(a, b); }
};

struct Entry {
  const std::string* path;
  const FileFacts* facts;
  bool paired = false;
};

}  // namespace

std::vector<Event> compare(const Snapshot& before, const Snapshot& after, int limit) {
  std::vector<Event> out;
  // A limit of zero or less means no limit.
  auto full = [&] { return limit > 0 && out.size() >= static_cast<size_t>(limit); };

  std::vector<Entry> removed;
  for (const auto& [path, facts] : before)
    if (!after.contains(path)) removed.push_back({&path, &facts});

  std::vector<Entry> created;
  for (const auto& [path, facts] : after) {
    auto old = before.find(path);
    if (old == before.end()) {
      created.push_back({&path, &facts});
      continue;
    }
    // A file truncated and written again within one tick of the file
    // system's clock keeps its time; its size still tells the change.
    if (old->second.mtimeNs != facts.mtimeNs || old->second.size != facts.size) {
      out.push_back({Op::Write, path, path, facts});
      if (full()) return out;
    }
    // A separate test, not an else, since one path can raise both a write and a mode change.
    if (old->second.mode != facts.mode) {
      out.push_back({Op::Chmod, path, path, facts});
      if (full()) return out;
    }
  }

  if (!removed.empty() && !created.empty()) {
    std::unordered_multimap<FileFacts, size_t, FactsHash, FactsEqual> byFacts;
    for (size_t i = 0; i < created.size(); ++i) byFacts.emplace(*created[i].facts, i);
    for (auto& r : removed) {
      auto it = byFacts.find(*r.facts);
      if (it == byFacts.end()) continue;
      Entry& c = created[it->second];
      // Each creation is used up by its first match, so a second removal with equal facts must
      // take another one.
      byFacts.erase(it);
      r.paired = c.paired = true;
      Op op = parentOf(*r.path) == parentOf(*c.path) ? Op::Rename : Op::Move;
      out.push_back({op, *c.path, *r.path, *r.facts});
      if (full()) return out;
    }
  }

  for (const auto& c : created) {
    if (c.paired) continue;
    out.push_back({Op::Create, *c.path, "", *c.facts});
    if (full()) return out;
  }
  for (const auto& r : removed) {
    if (r.paired) continue;
    out.push_back({Op::Remove, *r.path, *r.path, *r.facts});
    if (full()) return out;
  }
  return out;
}

}  // namespace watch
