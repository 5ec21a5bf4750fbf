/*
 * Entries sit in one vector in the order they were added, and a power-of-two table of slots finds
 * them by key with linear probing. Single additions end in addKept, which makes room in the table
 * before it probes. No method here removes a single entry, so an index stays good while entries
 * are added, but a pointer from find is lost when the vector reallocates.
 */
#include "c2/connection.h"

#include <algorithm>
#include <functional>

namespace c2 {

uint32_t ConnectionMap::hashOf(std::string_view key) {
  // The upper half is folded in because slotOf picks its starting slot from the low bits.
  const uint64_t h = std::hash<std::string_view>{}(key);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// Needs at least one slot and one free slot: with none at all the mask would wrap, and in a full
// table the search for a missing key would never end.
size_t ConnectionMap::slotOf(std::string_view key, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.entry == 0 || (s.hash == hash && entries_[s.entry - 1].Key == key)) return i;
  }
}

const Connection* ConnectionMap::find(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  const Slot& s = slots_[slotOf(key, hashOf(key))];
  return s.entry == 0 ? nullptr : &entries_[s.entry - 1];
}

void ConnectionMap::reserve(size_t more) {
  // Grown by at least half at a time, so that many small reservations stay
  // linear in all.
  const size_t need = entries_.size() + more;
  if (need > entries_.capacity()) entries_.reserve(std::max(need, entries_.capacity() + entries_.capacity() / 2));
  // At most half the slots are taken, so probes stay short.
  size_t want = 16;
  while (want < 2 * (entries_.size() + more)) want *= 2;
  if (want <= slots_.size()) return;
  // A key's slot depends on the table size, so the index is rebuilt from the entries. Their keys
  // are unique already, so the first free slot will do. For 100 entries and 50 more, `want`
  // doubles from 16 to 512, the first such size not below 300.
  slots_.assign(want, Slot{});
  const size_t mask = want - 1;
  for (size_t e = 0; e < entries_.size(); ++e) {
    const uint32_t h = hashOf(entries_[e].Key);
    size_t i = h & mask;
    while (slots_[i].entry != 0) i = (i + 1) & mask;
    slots_[i] = {static_cast<uint32_t>(e + 1), h};
  }
}

void ConnectionMap::grow() { reserve(std::max<size_t>(entries_.size(), 8)); }

std::pair<size_t, bool> ConnectionMap::addKept(const Connection& c) {
  if (2 * (entries_.size() + 1) > slots_.size()) grow();
  const uint32_t h = hashOf(c.Key);
  // Taken after grow(), which may replace the slots; the push_back below touches only the entries,
  // so the reference holds.
  Slot& s = slots_[slotOf(c.Key, h)];
  if (s.entry != 0) return {s.entry - 1, false};
  entries_.push_back(c);
  s = {static_cast<uint32_t>(entries_.size()), h};
  return {entries_.size() - 1, true};
}

void ConnectionMap::addAll(std::vector<Connection>&& batch, const Wanted& wanted, const Taken& taken) {
  // A map with room reserved for more keeps it: the batch is copied in.
  if (!entries_.empty() || entries_.capacity() > batch.size()) {
    reserve(batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
      if (!wanted(batch[i], i)) continue;
      auto [entry, added] = addKept(batch[i]);
      taken(batch[i], i, added, entry);
    }
    return;
  }
  // The batch becomes the entries: each one kept moves down over those that
  // were not, so the map never holds the batch twice.
  entries_ = std::move(batch);
  const size_t n = entries_.size();
  size_t want = 16;
  while (want < 2 * n) want *= 2;
  slots_.assign(want, Slot{});
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!wanted(entries_[i], i)) continue;
    const uint32_t h = hashOf(entries_[i].Key);
    // Slots point only below `kept`, where entries are final. With keys a, b, a, c the second a
    // reports entry 0, c moves from 3 to 2, and the resize leaves three.
    Slot& s = slots_[slotOf(entries_[i].Key, h)];
    if (s.entry != 0) {
      taken(entries_[i], i, false, s.entry - 1);
      continue;
    }
    entries_[kept] = entries_[i];
    s = {static_cast<uint32_t>(kept + 1), h};
    taken(entries_[kept], i, true, kept);
    ++kept;
  }
  entries_.resize(kept);
}

ConnectionMap::ConnectionMap(const ConnectionMap& other)
    : entries_(other.entries_), slots_(other.slots_), shared_(other.shared_) {
  // The other map's own store is shared too, while texts_ stays null, so the first add here makes
  // a new one.
  if (other.texts_) shared_.push_back(other.texts_);
}

ConnectionMap& ConnectionMap::operator=(const ConnectionMap& other) {
  if (this != &other) *this = ConnectionMap(other);
  return *this;
}

TextStore& ConnectionMap::texts() {
  if (!texts_) texts_ = std::make_shared<TextStore>();
  return *texts_;
}

std::pair<size_t, bool> ConnectionMap::add(const Connection& c) {
  // Looked up first, so a duplicate puts no texts in the store.
  if (const Connection* there = find(c.Key)) return {static_cast<size_t>(there - entries_.data()), false};
  TextStore& store = texts();
  auto keepList = [&store](const TextList& list) {
    std::vector<std::string_view> kept;
    kept.reserve(list.size());
    for (std::string_view t : list) kept.push_back(store.keep(t));
    return TextList{store.keepList(kept)};
  };
  Connection copy = c;
  copy.Key = store.keep(c.Key);
  copy.Server = store.keep(c.Server);
  copy.DisplayName = store.keep(c.DisplayName);
  copy.Tags = keepList(c.Tags);
  copy.CredentialName = store.keep(c.CredentialName);
  copy.IgnoreBackupsList = keepList(c.IgnoreBackupsList);
  return addKept(copy);
}

}  // namespace c2
