#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "c2/text_store.h"

namespace c2 {

// A list of texts held by a ConnectionMap.
struct TextList {
  std::span<const std::string_view> items;

  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  std::string_view operator[](size_t i) const { return items[i]; }
  bool operator==(const TextList& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }
};

// One resolved server entry. Its texts are views of what the map that holds
// it keeps.
struct Connection {
  std::string_view Key;
  std::string_view Server;
  std::string_view DisplayName;
  TextList Tags;
  std::string_view CredentialName;
  bool IgnoreBackups = false;
  TextList IgnoreBackupsList;
  bool Alias = false;
  bool operator==(const Connection&) const = default;
};

// The server entries of a load by key, in the order they were added. Entries
// live side by side and an index of their keys finds them, so an entry costs
// no allocation of its own. A copy shares the texts it was made with, read
// only, and keeps what is added to it in a store of its own, so two copies can
// be added to from two threads.
class ConnectionMap {
 public:
  ConnectionMap() = default;
  ConnectionMap(const ConnectionMap& other);
  ConnectionMap& operator=(const ConnectionMap& other);
  ConnectionMap(ConnectionMap&& other) noexcept = default;
  ConnectionMap& operator=(ConnectionMap&& other) noexcept = default;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.cbegin(); }
  auto end() const { return entries_.cend(); }
  const Connection& operator[](size_t i) const { return entries_[i]; }

  // The entry with that key; nullptr when there is none.
  const Connection* find(std::string_view key) const;

  // Adds a copy of `c`, texts and all, unless an entry with its key is there.
  // Returns the index of the entry with that key and whether it was added.
  std::pair<size_t, bool> add(const Connection& c);

  // The same for an entry whose texts live in `texts()` already (kept there
  // or in a store given to take()), so nothing is copied.
  std::pair<size_t, bool> addKept(const Connection& c);

  // Adds the entries of `batch` in order, as addKept does, those `wanted`
  // accepts (it is asked first, in order); `taken` is told of each whether it
  // was added and the index of the entry with its key. Into an empty map
  // without more room reserved the batch moves without a copy.
  using Wanted = std::function<bool(const Connection& c, size_t i)>;
  using Taken = std::function<void(const Connection& c, size_t i, bool added, size_t entry)>;
  void addAll(std::vector<Connection>&& batch, const Wanted& wanted, const Taken& taken);

  // Where texts may be kept for addKept.
  TextStore& texts();
  // Keeps `store` for as long as the map (and its copies) live, so that
  // entries whose texts are there may be added with addKept.
  void share(std::shared_ptr<const TextStore> store) { shared_.push_back(std::move(store)); }

  // Prepares for `more` further entries.
  void reserve(size_t more);

 private:
  static uint32_t hashOf(std::string_view key);
  // The index slot for `key`: the one holding it, or the empty one where it
  // belongs.
  size_t slotOf(std::string_view key, uint32_t hash) const;
  void grow();

  std::vector<Connection> entries_;
  // Open addressing: each slot holds an entry's index + 1 (0: empty) and the
  // upper bits of its key's hash, so a probe seldom compares texts.
  struct Slot {
    uint32_t entry = 0;
    uint32_t hash = 0;
  };
  std::vector<Slot> slots_;
  // Texts of the maps this one was copied from; never written again here.
  std::vector<std::shared_ptr<const TextStore>> shared_;
  // Texts this map keeps; made when first needed (a moved-from map has none).
  std::shared_ptr<TextStore> texts_;
};

// An availability group: equal when both texts are equal byte for byte.
struct AGIdentifier {
  std::string Domain;
  std::string Name;
  auto operator<=>(const AGIdentifier&) const = default;
};

using AGMap = std::map<AGIdentifier, std::string>;

}  // namespace c2
