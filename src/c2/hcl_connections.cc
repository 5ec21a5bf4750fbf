#include "c2/hcl_connections.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>
#include <system_error>
#include <thread>

#include "hcl/eval/convert.h"
#include "hcl/eval/evaluate.h"
#include "hcl/eval/evaluator.h"
#include "hcl/eval/schema.h"
#include "hcl/syntax/cuts.h"
#include "hcl/syntax/parser.h"

namespace c2 {

namespace {

using hcl::syntax::Attribute;
using hcl::syntax::Block;
using hcl::syntax::Body;
using hcl::syntax::Expr;
using hcl::syntax::ExprKind;

// The attributes of a body that its schema accepts, looked up by name.
// Nearly every body holds only attributes its schema names, no blocks, and
// every required one: the schema check would then report nothing and accept
// them all, so they are looked up in the body itself. Any other body takes
// the full check with its diagnostics.
class Fields {
 public:
  Fields(const Body& body, const hcl::BodySchema& schema, const hcl::Source& src, hcl::Diagnostics& diags) {
    if (clean(body, schema)) {
      body_ = &body;
    } else {
      content_ = hcl::content(body, schema, src, diags);
    }
  }

  const Attribute* find(std::string_view name) const {
    if (body_ != nullptr) {
      for (const Attribute* a : body_->attributes)
        if (a->name == name) return a;
      return nullptr;
    }
    auto it = content_.attributes.find(std::string(name));
    return it == content_.attributes.end() ? nullptr : it->second;
  }

 private:
  static bool clean(const Body& body, const hcl::BodySchema& schema) {
    if (!body.blocks.empty()) return false;
    auto defined = [&](const std::string& name) {
      return std::any_of(body.attributes.begin(), body.attributes.end(),
                         [&](const Attribute* a) { return a->name == name; });
    };
    for (const auto& s : schema.attributes)
      if (s.required && !defined(s.name)) return false;
    for (const Attribute* a : body.attributes) {
      bool known = std::any_of(schema.attributes.begin(), schema.attributes.end(),
                               [&](const hcl::AttributeSchema& s) { return s.name == a->name; });
      if (!known) return false;
    }
    return true;
  }

  const Body* body_ = nullptr;
  hcl::BodyContent content_;
};


// Decodes the attributes of one body. Each attribute is evaluated with no
// variables and no functions, then converted to the type its field wants.
class BodyDecoder {
 public:
  BodyDecoder(const hcl::Source& src, hcl::Diagnostics& diags) : src_(src), diags_(diags) {}

  // Value of an attribute; nullopt when absent or when it failed (reported).
  std::optional<std::string> text(const Fields& c, const char* name, bool required = false) {
    const Attribute* a = find(c, name);
    if (a == nullptr) return std::nullopt;
    size_t budget = hcl::Evaluator::kMaxTemplateBytes;
    if (auto plain = plainText(a->expr, budget)) return std::move(*plain);
    hcl::Value v = evaluate(*a);
    if (v.isNull()) {
      if (required) unsuitable(*a, "null value is not allowed");
      return std::nullopt;
    }
    if (!v.isKnown()) return unknown<std::string>(*a);
    std::string reason;
    auto out = hcl::toText(v, reason);
    if (!out) unsuitable(*a, reason);
    return out;
  }

  std::optional<bool> boolean(const Fields& c, const char* name) {
    const Attribute* a = find(c, name);
    if (a == nullptr) return std::nullopt;
    const Expr& e = *a->expr;
    if (e.kind == ExprKind::Literal && e.literal == hcl::syntax::LiteralKind::Bool) return e.boolValue;
    hcl::Value v = evaluate(*a);
    if (v.isNull()) return std::nullopt;
    if (!v.isKnown()) return unknown<bool>(*a);
    std::string reason;
    auto out = hcl::toBool(v, reason);
    if (!out) unsuitable(*a, reason);
    return out;
  }

  // A null list counts as given and empty.
  std::optional<std::vector<std::string>> list(const Fields& c, const char* name) {
    const Attribute* a = find(c, name);
    if (a == nullptr) return std::nullopt;
    if (auto plain = plainList(*a->expr)) return plain;
    hcl::Value v = evaluate(*a);
    if (v.isNull()) return std::vector<std::string>{};
    if (!v.isKnown()) return unknown<std::vector<std::string>>(*a);
    std::string reason;
    auto out = hcl::toTextList(v, reason);
    if (!out) unsuitable(*a, reason);
    return out;
  }

  bool failed() const { return failed_; }

 private:
  // Most values are written out as plain quoted text, true or false, or a
  // list of plain texts. Those are read straight from the tree: evaluating
  // them gives the same value and never a diagnostic, only at the cost of
  // building values. Anything else (or text beyond the evaluator's template
  // budget, which it would refuse) goes through the evaluator.
  static std::optional<std::string> plainText(const Expr* e, size_t& budget) {
    if (e == nullptr || e->kind != ExprKind::Template) return std::nullopt;
    for (const Expr* part : e->parts) {
      if (part == nullptr || part->kind != ExprKind::TemplateLiteral || part->text.size() > budget)
        return std::nullopt;
      budget -= part->text.size();
    }
    if (e->parts.size() == 1) return std::string(e->parts[0]->text);
    std::string out;
    for (const Expr* part : e->parts) out += part->text;
    return out;
  }

  static std::optional<std::vector<std::string>> plainList(const Expr& e) {
    if (e.kind != ExprKind::Tuple || e.parts.size() >= hcl::Evaluator::kMaxSteps) return std::nullopt;
    size_t budget = hcl::Evaluator::kMaxTemplateBytes;
    std::vector<std::string> out;
    out.reserve(e.parts.size());
    for (const Expr* part : e.parts) {
      auto text = plainText(part, budget);
      if (!text) return std::nullopt;
      out.push_back(std::move(*text));
    }
    return out;
  }

  static const Attribute* find(const Fields& c, const char* name) { return c.find(name); }

  hcl::Value evaluate(const Attribute& a) {
    size_t before = diags_.size();
    hcl::Value v = hcl::evaluate(*a.expr, src_, nullptr, diags_);
    for (size_t i = before; i < diags_.size(); ++i)
      if (diags_[i].severity == hcl::Severity::Error) failed_ = true;
    return v;
  }

  template <typename T>
  std::optional<T> unknown(const Attribute& a) {
    unsuitable(a, "value must be known");
    return std::nullopt;
  }

  void unsuitable(const Attribute& a, const std::string& reason) {
    failed_ = true;
    diags_.error(src_.range(hcl::syntax::startSpan(*a.expr)), "Unsuitable value type",
                 "Unsuitable value: " + reason);
  }

  const hcl::Source& src_;
  hcl::Diagnostics& diags_;
  bool failed_ = false;
};

const hcl::BodySchema& fileSchema() {
  static const hcl::BodySchema s{{}, {{"defaults", {}}, {"server", {"id"}}, {"ag_name", {}}}};
  return s;
}

const hcl::BodySchema& defaultsSchema() {
  static const hcl::BodySchema s{
      {{"credential"}, {"ignore_backups"}, {"ignore_backups_list"}, {"tags"}}, {}};
  return s;
}

const hcl::BodySchema& serverSchema() {
  static const hcl::BodySchema s{{{"alias"},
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

const hcl::BodySchema& agNameSchema() {
  static const hcl::BodySchema s{
      {{"display_name", true}, {"domain", true}, {"name", true}}, {}};
  return s;
}

// About how many server blocks a file holds: lines that begin with
// "server". Reserving that many entries up front spares a large file the
// repeated growth of its list; the cap keeps hostile text from reserving
// much more memory than the file's own size.
size_t expectedServers(std::string_view bytes) {
  size_t count = 0;
  for (size_t at = bytes.find("server"); at != std::string_view::npos; at = bytes.find("server", at + 6))
    if (at == 0 || bytes[at - 1] == '\n') ++count;
  return std::min(count, bytes.size() / 64);
}

// The whole file on the calling thread.
Decoded decodeWhole(std::string_view filename, std::string bytes) {
  Decoded out;
  ConnectionFile result;
  // Each top-level block is decoded as soon as it is parsed, so a large file
  // never holds more than one block's tree. Only blocks the file schema
  // accepts (known type, right number of labels) are decoded; the schema
  // check of the file body itself runs once the whole file is parsed.
  hcl::Diagnostics defaultsDiags, blockDiags;
  size_t defaultsSeen = 0;
  auto sink = [&](const Block& b, const hcl::Source& src) {
    if (b.type == "defaults" && b.labels.empty()) {
      if (++defaultsSeen > 1) return;
      BodyDecoder dec(src, defaultsDiags);
      Fields c(b.body, defaultsSchema(), src, defaultsDiags);
      c2::Defaults d;
      d.Tags = dec.list(c, "tags");
      d.Credential = dec.text(c, "credential");
      d.IgnoreBackups = dec.boolean(c, "ignore_backups");
      d.IgnoreBackupsList = dec.list(c, "ignore_backups_list");
      result.Defaults = std::move(d);
    } else if (b.type == "server" && b.labels.size() == 1) {
      BodyDecoder dec(src, blockDiags);
      Fields c(b.body, serverSchema(), src, blockDiags);
      Instance in;
      in.ID = b.labels[0];
      in.Server = dec.text(c, "server");
      in.DisplayName = dec.text(c, "display_name");
      in.Tags = dec.list(c, "tags");
      in.Key = dec.text(c, "key");
      in.Credential = dec.text(c, "credential");
      in.IgnoreBackups = dec.boolean(c, "ignore_backups");
      in.IgnoreBackupsList = dec.list(c, "ignore_backups_list");
      in.Alias = dec.boolean(c, "alias");
      result.Instances.push_back(std::move(in));
      result.InstanceLabels.push_back(b.labelSpans[0]);
    } else if (b.type == "ag_name" && b.labels.empty()) {
      BodyDecoder dec(src, blockDiags);
      Fields c(b.body, agNameSchema(), src, blockDiags);
      AGName ag;
      ag.Domain = dec.text(c, "domain", true).value_or("");
      ag.Name = dec.text(c, "name", true).value_or("");
      ag.DisplayName = dec.text(c, "display_name", true).value_or("");
      result.AGNames.push_back(std::move(ag));
      result.AGNameSpans.push_back(b.typeSpan);
    }
  };
  result.Instances.reserve(expectedServers(bytes));
  result.InstanceLabels.reserve(result.Instances.capacity());
  auto parsed = hcl::syntax::parseConfig(std::move(bytes), std::string(filename), sink);
  if (parsed.diags.hasErrors()) {
    out.diags = std::move(parsed.diags);
    return out;
  }
  const auto& file = *parsed.file;
  const hcl::Source& src = *file.source;
  hcl::Diagnostics& diags = out.diags;

  hcl::BodyContent top = hcl::content(file.body, fileSchema(), src, diags);
  std::vector<const Block*> defaults;
  for (const Block* b : top.blocks)
    if (b->type == "defaults") defaults.push_back(b);
  if (defaults.size() > 1) {
    diags.error(src.range(defaults[1]->defSpan()), "Duplicate defaults block",
                "Only one defaults block is allowed. Another was defined at " +
                    src.range(defaults[0]->defSpan()).text() + ".");
    result.Defaults.reset();
  } else {
    diags.append(defaultsDiags);
  }
  diags.append(blockDiags);
  if (!diags.hasErrors()) out.file = std::move(result);
  return out;
}

// The runs of whole top-level blocks between `cuts`, each decoded on its own
// on up to `threads` threads, joined in file order. A run decodes on its own
// exactly as within the whole file, so when no run reports anything and only
// one holds a defaults block (the one check that spans runs), the whole file
// reports nothing either and decodes to the same records. Otherwise nullopt:
// the whole file's diagnostics are then made by decoding it whole.
std::optional<ConnectionFile> decodeRuns(std::string_view filename, std::string_view bytes,
                                         const std::vector<size_t>& cuts, unsigned threads) {
  const size_t runs = cuts.size() + 1;
  std::vector<Decoded> decoded(runs);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t r = next++; r < runs && !failed; r = next++) {
      size_t begin = r == 0 ? 0 : cuts[r - 1];
      size_t end = r == cuts.size() ? bytes.size() : cuts[r];
      decoded[r] = decodeWhole(filename, std::string(bytes.substr(begin, end - begin)));
      if (!decoded[r].file || !decoded[r].diags.empty()) failed = true;
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads && t < runs; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the ones there take all runs
    }
  }
  work();
  for (auto& t : helpers) t.join();
  if (failed) return std::nullopt;

  size_t servers = 0, agNames = 0, defaults = 0;
  for (const Decoded& d : decoded) {
    servers += d.file->Instances.size();
    agNames += d.file->AGNames.size();
    defaults += d.file->Defaults ? 1 : 0;
  }
  if (defaults > 1) return std::nullopt;
  ConnectionFile out;
  out.Instances.reserve(servers);
  out.InstanceLabels.reserve(servers);
  out.AGNames.reserve(agNames);
  out.AGNameSpans.reserve(agNames);
  // A run's spans count from its own first byte; the file's from the file's.
  auto shifted = [](hcl::Span s, size_t by) {
    return hcl::Span{s.start + static_cast<uint32_t>(by), s.end + static_cast<uint32_t>(by)};
  };
  for (size_t r = 0; r < runs; ++r) {
    ConnectionFile f = std::move(*decoded[r].file);
    decoded[r].file.reset();
    const size_t begin = r == 0 ? 0 : cuts[r - 1];
    if (f.Defaults) out.Defaults = std::move(f.Defaults);
    std::move(f.Instances.begin(), f.Instances.end(), std::back_inserter(out.Instances));
    std::move(f.AGNames.begin(), f.AGNames.end(), std::back_inserter(out.AGNames));
    for (hcl::Span s : f.InstanceLabels) out.InstanceLabels.push_back(shifted(s, begin));
    for (hcl::Span s : f.AGNameSpans) out.AGNameSpans.push_back(shifted(s, begin));
  }
  return out;
}

// From this size on a file is decoded in runs on every core; a smaller one
// is done sooner on one.
constexpr size_t kSplitFrom = size_t{1} << 20;
// Runs per core: small enough runs that no core waits long for the last.
constexpr size_t kRunsPerCore = 4;

}  // namespace

Decoded decode(std::string_view filename, std::string bytes, size_t parts) {
  // Asking for the cores reads a system file: only a large file asks.
  unsigned cores = parts == 1 || (parts == 0 && bytes.size() < kSplitFrom)
                       ? 1
                       : std::max(1u, std::thread::hardware_concurrency());
  if (parts == 0) parts = cores > 1 ? cores * kRunsPerCore : 1;
  // The parser refuses a file of 4 GiB or more; only the whole file says so.
  if (parts > 1 && bytes.size() < std::numeric_limits<uint32_t>::max()) {
    std::vector<size_t> cuts = hcl::syntax::topLevelCuts(bytes, parts);
    if (!cuts.empty()) {
      auto file = decodeRuns(filename, bytes, cuts, static_cast<unsigned>(std::min<size_t>(cores, parts)));
      if (file) return Decoded{std::move(file), {}};
    }
  }
  return decodeWhole(filename, std::move(bytes));
}

base::Result<ConnectionFile> decodeFile(std::string_view filename, std::string bytes) {
  Decoded d = decode(filename, std::move(bytes));
  if (!d.file) return base::Fail(base::Error(d.diags.text()));
  return std::move(*d.file);
}

}  // namespace c2
