#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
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

// One `server` block as the decoder reads it: views of texts that live only
// during the call that hands it over (Records::server).
struct InstanceView {
  std::string_view ID;
  std::optional<std::string_view> Server;
  std::optional<std::string_view> DisplayName;
  std::optional<std::span<const std::string_view>> Tags;
  std::optional<std::string_view> Key;
  std::optional<std::string_view> Credential;
  std::optional<bool> IgnoreBackups;
  std::optional<std::span<const std::string_view>> IgnoreBackupsList;
  std::optional<bool> Alias;
  // Where the key attribute's value is written, when `Key` is given.
  std::optional<hcl::Span> KeySpan;

  // Fills `out` with the block, its texts copied.
  void copyTo(Instance& out) const;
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

// A span of a run moved to where the run begins in its file.
inline hcl::Span shifted(hcl::Span s, uint32_t by) { return {s.start + by, s.end + by}; }

// A run of whole top-level blocks of a large file: where it begins in the
// file and how many blocks of each kind it likely holds (the lines that begin
// with "server" and with "ag_name").
struct RunShape {
  uint32_t offset = 0;
  size_t servers = 0;
  size_t agNames = 0;
};

// Takes a file's server and ag_name blocks as they are decoded, in file
// order, so that a caller keeps only what it makes of them.
class Records {
 public:
  virtual ~Records() = default;
  // About how many blocks of each kind are to come.
  virtual void expect(const RunShape& shape) { (void)shape; }
  // `in` and its texts live only during the call.
  virtual void server(const InstanceView& in, hcl::Span label) = 0;
  virtual void agName(AGName&& ag, hcl::Span at) = 0;
  // For a file decoded in runs side by side: one Records per run of `runs`.
  // Each takes the blocks of its run, whose spans count from the run's first
  // byte, straight into this one's lists, at the places that the shapes of
  // the runs before it leave free, their spans moved to count from the
  // file's first byte. None: this kind is only filled whole.
  virtual std::vector<std::unique_ptr<Records>> split(std::span<const RunShape> runs) {
    (void)runs;
    return {};
  }
  // Once every run that split() gave for is decoded: takes what each holds
  // of its own, and where a run held more or fewer blocks than its shape
  // said, moves the lists' items together, so that they are in file order.
  virtual void join(std::vector<std::unique_ptr<Records>>&& runs) { (void)runs; }
};
using MakeRecords = std::function<std::unique_ptr<Records>()>;

// A file decoded into records that `make` gives: on success `records` holds
// every block and `defaults` the file's defaults; otherwise `records` is null
// and the diagnostics hold every problem found. `parts` as for decode().
struct DecodedRecords {
  std::unique_ptr<Records> records;
  std::optional<c2::Defaults> defaults;
  hcl::Diagnostics diags;
};
// `readyHeap`, when given, is told on each thread that decodes runs of a
// large file about how many bytes of heap its share needs, so that a program
// may ready that thread's heap.
using ReadyHeap = std::function<void(size_t bytes)>;
DecodedRecords decodeRecords(std::string_view filename, std::string bytes, const MakeRecords& make, size_t parts = 0,
                             const ReadyHeap& readyHeap = {});

// Decodes one file's bytes (after FixSlashes). `filename` only names the file
// in diagnostics. On failure the diagnostics hold every problem found.
// `parts` above 1 cuts the file into about that many runs of top-level
// blocks and decodes them side by side, with the same result and the same
// diagnostics as on one thread (1); 0 picks by the file's size and the cores.
struct Decoded {
  std::optional<ConnectionFile> file;
  hcl::Diagnostics diags;
};
Decoded decode(std::string_view filename, std::string bytes, size_t parts = 0);

// The same as an error value: the problem report's text is the error's text.
base::Result<ConnectionFile> decodeFile(std::string_view filename, std::string bytes);

}  // namespace c2
