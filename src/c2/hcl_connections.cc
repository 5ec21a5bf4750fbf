#include "c2/hcl_connections.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "c2/parallel.h"
#include "c2/run_share.h"
#include "hcl/bulk.h"
#include "hcl/parse.h"

namespace c2 {

namespace {

using hcl::decode::Null;
using hcl::syntax::Block;

// One block body's attributes as the fields of a record, each asked for by
// its place in the body's schema; the diagnostics of the schema check and of
// every field go to `diags` in the order asked for. Texts are views of the
// block's tree or of `scratch`, which the fields of one block share.
class Fields {
 public:
  Fields(const hcl::syntax::Body& body, const hcl::decode::Schema& schema, const hcl::Source& src,
         hcl::Diagnostics& diags, hcl::decode::Scratch& scratch)
      : src_(src), diags_(diags), scratch_(scratch), slots_(hcl::decode::attributeSlots(body, schema, src)) {
    keep(slots_.diags);
    scratch_.clear();
  }

  // Absent, null or unsuitable: nullopt. A required one may not be null.
  std::optional<std::string_view> text(size_t at, bool required = false) {
    auto d = hcl::decode::textView(slots_.value[at], src_, scratch_, required ? Null::Refused : Null::Absent);
    keep(d.diags);
    return d.value.value;
  }

  std::optional<bool> boolean(size_t at) {
    auto d = hcl::decode::boolean(slots_.value[at], src_);
    keep(d.diags);
    return d.value.value;
  }

  // Where the attribute's value is written, when it is given.
  std::optional<hcl::Span> valueSpan(size_t at) const {
    const hcl::syntax::Attribute* a = slots_.value[at];
    if (a == nullptr || a->expr == nullptr) return std::nullopt;
    return a->expr->span;
  }

  // A null list counts as given and empty.
  std::optional<std::span<const std::string_view>> list(size_t at) {
    auto d = hcl::decode::textsView(slots_.value[at], src_, scratch_);
    keep(d.diags);
    if (d.value.null) return std::span<const std::string_view>();
    return d.value.value;
  }

 private:
  void keep(const hcl::Diagnostics& found) {
    if (!found.empty()) diags_.append(found);
  }

  const hcl::Source& src_;
  hcl::Diagnostics& diags_;
  hcl::decode::Scratch& scratch_;
  hcl::Diagnosed<hcl::decode::AttributeSlots> slots_;
};

std::optional<std::string> owned(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::optional<std::vector<std::string>> owned(std::optional<std::span<const std::string_view>> list) {
  if (!list) return std::nullopt;
  return std::vector<std::string>(list->begin(), list->end());
}

const hcl::decode::Schema& fileSchema() {
  static const hcl::decode::Schema s{
      {}, {{"defaults", {}, nullptr}, {"server", {"id"}, nullptr}, {"ag_name", {}, nullptr}}};
  return s;
}

// The attributes of each block type, by their place in its schema.
enum DefaultsField : size_t { kDefaultsCredential, kDefaultsIgnoreBackups, kDefaultsIgnoreBackupsList, kDefaultsTags };

const hcl::decode::Schema& defaultsSchema() {
  static const hcl::decode::Schema s{{{"credential"}, {"ignore_backups"}, {"ignore_backups_list"}, {"tags"}}, {}};
  return s;
}

enum ServerField : size_t {
  kServerAlias,
  kServerCredential,
  kServerDisplayName,
  kServerIgnoreBackups,
  kServerIgnoreBackupsList,
  kServerKey,
  kServerServer,
  kServerTags
};

const hcl::decode::Schema& serverSchema() {
  static const hcl::decode::Schema s{{{"alias"},
                                      {"credential"},
                                      {"display_name"},
                                      {"ignore_backups"},
                                      {"ignore_backups_list"},
                                      {"key"},
                                      {"server"},
                                      {"tags"}},
                                     {}};
  return s;
}

enum AGNameField : size_t { kAGDisplayName, kAGDomain, kAGName };

const hcl::decode::Schema& agNameSchema() {
  static const hcl::decode::Schema s{{{"display_name", true}, {"domain", true}, {"name", true}}, {}};
  return s;
}

// About how many blocks of each kind a file or run holds: lines that begin
// with "server" and with "ag_name". Room made for that many spares a large
// file the repeated growth of its lists, during which they would be held
// twice. A block takes at least 16 bytes, which caps what hostile text can
// ask for.
RunShape shapeOf(std::string_view bytes) {
  RunShape shape;
  for (size_t at = 0; at < bytes.size();) {
    const std::string_view line = bytes.substr(at);
    if (line.starts_with("server")) {
      ++shape.servers;
    } else if (line.starts_with("ag_name")) {
      ++shape.agNames;
    }
    at = bytes.find('\n', at);
    if (at != std::string_view::npos) ++at;
  }
  const size_t most = bytes.size() / 16;
  shape.servers = std::min(shape.servers, most);
  shape.agNames = std::min(shape.agNames, most - shape.servers);
  return shape;
}

// What decoding a file or a run of it gives besides its records.
struct Outcome {
  std::optional<c2::Defaults> defaults;
  hcl::Diagnostics diags;
  bool ok = false;
};

// The whole file on the calling thread, its blocks into `records`.
Outcome decodeWhole(std::string_view filename, std::string bytes, Records& records) {
  Outcome out;
  std::optional<c2::Defaults> defaults;
  // Each top-level block is decoded as soon as it is parsed, so a large file
  // never holds more than one block's tree. Only blocks the file schema
  // accepts (known type, right number of labels) are decoded; the schema
  // check of the file body itself runs once the whole file is parsed.
  hcl::Diagnostics defaultsDiags, blockDiags;
  size_t defaultsSeen = 0;
  hcl::decode::Scratch scratch;
  // The file body keeps the header of a defaults block (only one may be
  // given) and of a block the file schema refuses; server and ag_name blocks
  // of the right shape are dealt with here in full.
  auto sink = [&](const Block& b, const hcl::Source& src) {
    if (b.type == "defaults" && b.labels.empty()) {
      if (++defaultsSeen > 1) return hcl::Kept::Header;
      Fields dec(b.body, defaultsSchema(), src, defaultsDiags, scratch);
      c2::Defaults d;
      d.Tags = owned(dec.list(kDefaultsTags));
      d.Credential = owned(dec.text(kDefaultsCredential));
      d.IgnoreBackups = dec.boolean(kDefaultsIgnoreBackups);
      d.IgnoreBackupsList = owned(dec.list(kDefaultsIgnoreBackupsList));
      defaults = std::move(d);
      return hcl::Kept::Header;
    } else if (b.type == "server" && b.labels.size() == 1) {
      Fields dec(b.body, serverSchema(), src, blockDiags, scratch);
      InstanceView in;
      in.ID = b.labels[0];
      in.Server = dec.text(kServerServer);
      in.DisplayName = dec.text(kServerDisplayName);
      in.Tags = dec.list(kServerTags);
      in.Key = dec.text(kServerKey);
      if (in.Key) in.KeySpan = dec.valueSpan(kServerKey);
      in.Credential = dec.text(kServerCredential);
      in.IgnoreBackups = dec.boolean(kServerIgnoreBackups);
      in.IgnoreBackupsList = dec.list(kServerIgnoreBackupsList);
      in.Alias = dec.boolean(kServerAlias);
      records.server(in, b.labelSpans[0]);
      return hcl::Kept::Nothing;
    } else if (b.type == "ag_name" && b.labels.empty()) {
      Fields dec(b.body, agNameSchema(), src, blockDiags, scratch);
      AGName ag;
      ag.Domain = dec.text(kAGDomain, true).value_or("");
      ag.Name = dec.text(kAGName, true).value_or("");
      ag.DisplayName = dec.text(kAGDisplayName, true).value_or("");
      records.agName(std::move(ag), b.typeSpan);
      return hcl::Kept::Nothing;
    }
    return hcl::Kept::Header;
  };
  // Handed over by reference: a std::function holds that without the heap.
  auto parsed = hcl::parseConfig(std::move(bytes), std::string(filename), std::cref(sink));
  if (parsed.diags.hasErrors()) {
    out.diags = std::move(parsed.diags);
    return out;
  }
  const auto& file = *parsed.file;
  const hcl::Source& src = *file.source;
  hcl::Diagnostics& diags = out.diags;

  hcl::Diagnosed<hcl::decode::Content> top = hcl::decode::content(file.body, fileSchema(), src);
  diags.append(top.diags);
  // The first two defaults blocks, if there are two.
  const Block* firstDefaults = nullptr;
  const Block* secondDefaults = nullptr;
  for (const hcl::decode::ContentBlock& b : top.value.blocks) {
    if (b.block->type != "defaults") continue;
    (firstDefaults == nullptr ? firstDefaults : secondDefaults) = b.block;
    if (secondDefaults != nullptr) break;
  }
  if (secondDefaults != nullptr) {
    diags.error(src.range(secondDefaults->defSpan()), "Duplicate defaults block",
                "Only one defaults block is allowed. Another was defined at " +
                    src.range(firstDefaults->defSpan()).text() + ".");
  } else {
    diags.append(defaultsDiags);
  }
  diags.append(blockDiags);
  out.ok = !diags.hasErrors();
  if (out.ok) out.defaults = std::move(defaults);
  return out;
}

// The runs of whole top-level blocks between `cuts`, each decoded on its own
// on up to `threads` threads into the records of the file that `make` gives,
// in place. A run decodes on its own exactly as within the whole file, so
// when no run reports anything and only one holds a defaults block (the one
// check that spans runs), the whole file reports nothing either and decodes
// to the same records. Otherwise null: the whole file's diagnostics are then
// made by decoding it whole.
std::unique_ptr<Records> decodeRuns(std::string_view filename, std::string_view bytes, const std::vector<size_t>& cuts,
                                    unsigned threads, const MakeRecords& make, std::optional<c2::Defaults>& defaults,
                                    const ReadyHeap& readyHeap) {
  const size_t runs = cuts.size() + 1;
  auto runText = [&](size_t r) {
    const size_t begin = r == 0 ? 0 : cuts[r - 1];
    return bytes.substr(begin, (r == cuts.size() ? bytes.size() : cuts[r]) - begin);
  };
  const unsigned workers = static_cast<unsigned>(std::min<size_t>(threads, runs));
  // The runs' shapes lay out the file's lists before any run is decoded.
  std::vector<RunShape> shapes(runs);
  runInParallel(workers, [&](unsigned t) {
    for (size_t r = t; r < runs; r += workers) {
      shapes[r] = shapeOf(runText(r));
      shapes[r].offset = static_cast<uint32_t>(r == 0 ? 0 : cuts[r - 1]);
    }
  });
  std::unique_ptr<Records> file = make();
  std::vector<std::unique_ptr<Records>> records = file->split(shapes);
  if (records.size() != runs) return nullptr;
  std::vector<Outcome> outcomes(runs);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t r = next++; r < runs && !failed; r = next++) {
      outcomes[r] = decodeWhole(filename, std::string(runText(r)), *records[r]);
      if (!outcomes[r].ok || !outcomes[r].diags.empty()) failed = true;
    }
  };
  runInParallel(workers, [&](unsigned) {
    // A run's text and the texts kept of it: about two bytes a byte.
    constexpr size_t kHeapPerByte = 2;
    if (readyHeap) readyHeap(bytes.size() / workers * kHeapPerByte);
    work();
  });
  if (failed) return nullptr;

  size_t withDefaults = 0;
  for (const Outcome& o : outcomes) withDefaults += o.defaults ? 1 : 0;
  if (withDefaults > 1) return nullptr;
  for (Outcome& o : outcomes) {
    if (o.defaults) defaults = std::move(o.defaults);
  }
  file->join(std::move(records));
  return file;
}

// One run's share of a ConnectionFile's lists.
class FileRun final : public Records {
 public:
  FileRun(uint32_t offset, RunShare<Instance> instances, RunShare<hcl::Span> labels, RunShare<AGName> agNames,
          RunShare<hcl::Span> agSpans)
      : instances(std::move(instances)),
        labels(std::move(labels)),
        agNames(std::move(agNames)),
        agSpans(std::move(agSpans)),
        offset_(offset) {}

  void server(const InstanceView& in, hcl::Span label) override {
    in.copyTo(instances.next());
    labels.next() = shifted(label, offset_);
  }
  void agName(AGName&& ag, hcl::Span at) override {
    agNames.next() = std::move(ag);
    agSpans.next() = shifted(at, offset_);
  }

  RunShare<Instance> instances;
  RunShare<hcl::Span> labels;
  RunShare<AGName> agNames;
  RunShare<hcl::Span> agSpans;

 private:
  uint32_t offset_;
};

// The records of a ConnectionFile.
class FileRecords final : public Records {
 public:
  void expect(const RunShape& shape) override {
    file.Instances.reserve(shape.servers);
    file.InstanceLabels.reserve(shape.servers);
    file.AGNames.reserve(shape.agNames);
    file.AGNameSpans.reserve(shape.agNames);
  }
  void server(const InstanceView& in, hcl::Span label) override {
    in.copyTo(file.Instances.emplace_back());
    file.InstanceLabels.push_back(label);
  }
  void agName(AGName&& ag, hcl::Span at) override {
    file.AGNames.push_back(std::move(ag));
    file.AGNameSpans.push_back(at);
  }
  std::vector<std::unique_ptr<Records>> split(std::span<const RunShape> runs) override {
    auto instances = shareOut(file.Instances, runs, &RunShape::servers);
    auto labels = shareOut(file.InstanceLabels, runs, &RunShape::servers);
    auto agNames = shareOut(file.AGNames, runs, &RunShape::agNames);
    auto agSpans = shareOut(file.AGNameSpans, runs, &RunShape::agNames);
    std::vector<std::unique_ptr<Records>> out;
    for (size_t r = 0; r < runs.size(); ++r)
      out.push_back(std::make_unique<FileRun>(runs[r].offset, std::move(instances[r]), std::move(labels[r]),
                                              std::move(agNames[r]), std::move(agSpans[r])));
    return out;
  }
  void join(std::vector<std::unique_ptr<Records>>&& runs) override {
    auto run = [&runs](size_t r) -> FileRun& { return static_cast<FileRun&>(*runs[r]); };
    settle(
        file.Instances, runs.size(), [&](size_t r) -> auto& { return run(r).instances; });
    settle(
        file.InstanceLabels, runs.size(), [&](size_t r) -> auto& { return run(r).labels; });
    settle(
        file.AGNames, runs.size(), [&](size_t r) -> auto& { return run(r).agNames; });
    settle(
        file.AGNameSpans, runs.size(), [&](size_t r) -> auto& { return run(r).agSpans; });
  }

  ConnectionFile file;
};

// From this size on a file is decoded in runs on every core; a smaller one
// is done sooner on one.
constexpr size_t kSplitFrom = size_t{1} << 20;
// Runs per core: small enough runs that no core waits long for the last.
constexpr size_t kRunsPerCore = 4;

}  // namespace

void InstanceView::copyTo(Instance& out) const {
  // Each text straight into its place, without a temporary to move.
  auto text = [](const std::optional<std::string_view>& from, std::optional<std::string>& to) {
    if (from) to.emplace(*from);
  };
  auto list = [](const std::optional<std::span<const std::string_view>>& from,
                 std::optional<std::vector<std::string>>& to) {
    if (from) to.emplace(from->begin(), from->end());
  };
  out.ID = ID;
  text(Server, out.Server);
  text(DisplayName, out.DisplayName);
  list(Tags, out.Tags);
  text(Key, out.Key);
  text(Credential, out.Credential);
  out.IgnoreBackups = IgnoreBackups;
  list(IgnoreBackupsList, out.IgnoreBackupsList);
  out.Alias = Alias;
}

DecodedRecords decodeRecords(std::string_view filename, std::string bytes, const MakeRecords& make, size_t parts,
                             const ReadyHeap& readyHeap) {
  DecodedRecords out;
  // Asking for the cores reads a system file: only a large file asks.
  unsigned cores = parts == 1 || (parts == 0 && bytes.size() < kSplitFrom) ? 1 : c2::cores();
  if (parts == 0) parts = cores > 1 ? cores * kRunsPerCore : 1;
  // The parser refuses a file of 4 GiB or more; only the whole file says so.
  if (parts > 1 && bytes.size() < std::numeric_limits<uint32_t>::max()) {
    std::vector<size_t> cuts = hcl::syntax::topLevelCuts(bytes, parts);
    if (!cuts.empty()) {
      out.records = decodeRuns(filename, bytes, cuts, static_cast<unsigned>(std::min<size_t>(cores, parts)), make,
                               out.defaults, readyHeap);
      if (out.records) return out;
    }
  }
  out.records = make();
  out.records->expect(shapeOf(bytes));
  Outcome whole = decodeWhole(filename, std::move(bytes), *out.records);
  out.diags = std::move(whole.diags);
  out.defaults = std::move(whole.defaults);
  if (!whole.ok) out.records.reset();
  return out;
}

Decoded decode(std::string_view filename, std::string bytes, size_t parts) {
  DecodedRecords d = decodeRecords(
      filename, std::move(bytes), [] { return std::make_unique<FileRecords>(); }, parts);
  Decoded out;
  out.diags = std::move(d.diags);
  if (d.records) {
    out.file = std::move(static_cast<FileRecords&>(*d.records).file);
    out.file->Defaults = std::move(d.defaults);
  }
  return out;
}

base::Result<ConnectionFile> decodeFile(std::string_view filename, std::string bytes) {
  Decoded d = decode(filename, std::move(bytes));
  if (!d.file) return base::Fail(base::Error(d.diags.text()));
  return std::move(*d.file);
}

}  // namespace c2
