#include "report/build.h"

#include <map>
#include <memory>

#include "report/positions.h"
#include "report/text.h"

namespace report {

namespace {

// Reads each file at most once, and only when a finding needs a position.
class Positions {
 public:
  Positions(const c2::Load& load, platform::FileSystem& fs) : load_(load), fs_(fs) {}

  std::optional<Region> region(size_t file, uint32_t start, uint32_t end) {
    const FilePositions* p = get(file);
    if (p == nullptr) return std::nullopt;
    return p->region(start, end);
  }

 private:
  const FilePositions* get(size_t file) {
    if (file >= load_.files.size()) return nullptr;
    auto it = cache_.find(file);
    if (it == cache_.end()) {
      auto bytes = fs_.readFile(load_.files[file]);
      std::unique_ptr<FilePositions> p;
      if (bytes) p = std::make_unique<FilePositions>(std::move(*bytes));
      it = cache_.emplace(file, std::move(p)).first;
    }
    return it->second.get();
  }

  const c2::Load& load_;
  platform::FileSystem& fs_;
  std::map<size_t, std::unique_ptr<FilePositions>> cache_;
};

const char* ruleOf(c2::FindingKind k) {
  switch (k) {
    case c2::FindingKind::InvalidKey: return "invalid-key";
    case c2::FindingKind::DuplicateKey: return "duplicate-key";
    case c2::FindingKind::DuplicateAG: return "duplicate-ag-name";
  }
  return "invalid-key";
}

std::string decodeMessage(const hcl::Diagnostic& d) {
  std::string out = d.summary;
  if (!d.detail.empty()) out += "; " + d.detail;
  return validText(out);
}

}  // namespace

Report build(const c2::Load& load, const Folder& folder, platform::FileSystem& fs) {
  Report r;
  if (!load.error) r.counts = {load.connections.size(), load.agNames.size(), load.files.size()};
  r.files.reserve(load.files.size());
  auto rel = [&](size_t file) { return shownPath(load.files[file], folder.cwd); };
  for (size_t i = 0; i < load.files.size(); ++i) r.files.push_back(rel(i));
  Positions positions(load, fs);
  auto locate = [&](const c2::Where& w) {
    Location l;
    l.file = rel(w.file);
    l.region = positions.region(w.file, w.span.start, w.span.end);
    return l;
  };

  auto unlisted = [&](const base::Error& e, const std::string& path) {
    Finding f{"unlisted-folder", Severity::Error, validText(e.text()), {}, {}};
    f.at.file = shownPath(path, folder.cwd);
    r.findings.push_back(std::move(f));
  };
  if (load.unlisted) unlisted(*load.unlisted, load.unlistedFolder);
  for (const auto& u : load.laterUnlisted) unlisted(u.error, u.folder);
  if (load.error && load.failures.empty()) {
    // The load stopped before any file (the folder could not be found).
    r.findings.push_back({"read", Severity::Error, validText(load.error->text()), {}, {}});
  }
  for (const auto& failure : load.failures) {
    if (failure.readError) {
      Finding f{"read", Severity::Error, validText(failure.readError->text()), {}, {}};
      f.at.file = rel(failure.file);
      r.findings.push_back(std::move(f));
      continue;
    }
    for (const auto& d : failure.diags) {
      Finding f{"decode",
                d.severity == hcl::Severity::Warning ? Severity::Warning : Severity::Error,
                decodeMessage(d),
                {},
                {}};
      f.at.file = rel(failure.file);
      if (d.subject) f.at.region = positions.region(failure.file, d.subject->start.byte, d.subject->end.byte);
      r.findings.push_back(std::move(f));
    }
  }
  for (const auto& l : load.located) {
    Finding f{ruleOf(l.kind), Severity::Error, validText(load.messages[l.message]), locate(l.at), {}};
    if (l.first) {
      Location first = locate(*l.first);
      first.message = "first defined here";
      f.related.push_back(std::move(first));
    }
    r.findings.push_back(std::move(f));
  }
  return r;
}

}  // namespace report
