/*
 * Turns the open documents and the servers folder into diagnostics, and works out which files need
 * publishing again. diagnose lays the open texts over the disk, loads the folder through
 * loadFolder, loads each open document outside it alone, and compares the result with what was
 * published last. loadFolder reuses a decoded file while its stamp matches, so each edit must go
 * through open or mutableText, which raise the version behind that stamp.
 */
#include "lsp/workspace.h"

#include <set>

#include "c2/config_map.h"
#include "lint/lint_files.h"
#include "lsp/overlay_fs.h"
#include "lsp/uri.h"
#include "report/build.h"

namespace lsp {

namespace {

// Texts of the files findings are placed in, each read once.
class Texts {
 public:
  explicit Texts(platform::FileSystem& fs) : fs_(fs) {}
  const std::string& of(const std::string& path) {
    auto it = cache_.find(path);
    if (it == cache_.end()) {
      auto bytes = fs_.readFile(path);
      // A file that cannot be read counts as empty text, so its findings can still be placed.
      // References handed out stay valid as the map grows, which collect relies on when it looks
      // up related files.
      it = cache_.emplace(path, bytes ? std::move(*bytes) : std::string()).first;
    }
    return it->second;
  }

 private:
  platform::FileSystem& fs_;
  std::map<std::string, std::string> cache_;
};

Json position(Pos p) { return Json{{"line", p.line}, {"character", p.character}}; }

Json range(const std::optional<report::Region>& region, const std::string& text, Encoding e) {
  Pos start, end;
  // Without a region both ends keep the default Pos.
  if (region) {
    start = fromCodePoints(text, region->start.line, region->start.codePointColumn, e);
    end = fromCodePoints(text, region->end.line, region->end.codePointColumn, e);
  }
  return Json{{"start", position(start)}, {"end", position(end)}};
}

// The diagnostics of one load's report, added to `into` by path; with
// `ownOnly`, only the problems of reading and decoding the file itself.
void collect(const c2::Load& load, const report::Report& r, bool ownOnly, Texts& texts, Encoding e,
             std::map<std::string, Json>& into) {
  std::map<std::string, std::string> paths;  // report name -> path
  // The report's names and the load's paths are matched by index, so both lists must be in the
  // same order.
  for (size_t i = 0; i < r.files.size() && i < load.files.size(); ++i) paths[r.files[i]] = load.files[i];
  for (const auto& f : r.findings) {
    if (ownOnly && f.rule != c2::Rule::Read && f.rule != c2::Rule::Decode) continue;
    auto at = paths.find(f.at.file);
    if (at == paths.end()) continue;  // about a folder, not a file
    const std::string& text = texts.of(at->second);
    Json d = Json::object();
    d["range"] = range(f.at.region, text, e);
    // The protocol's numbers: 1 is an error, 2 a warning.
    d["severity"] = f.severity == report::Severity::Error ? 1 : 2;
    d["code"] = report::ruleId(f.rule);
    d["source"] = "tarnwick";
    d["message"] = f.message;
    if (!f.related.empty()) {
      Json related = Json::array();
      for (const auto& l : f.related) {
        auto where = paths.find(l.file);
        if (where == paths.end()) continue;
        related.push_back(
            {{"location", {{"uri", uriOf(where->second)}, {"range", range(l.region, texts.of(where->second), e)}}},
             {"message", l.message}});
      }
      d["relatedInformation"] = std::move(related);
    }
    Json& list = into[at->second];
    // A list is made only when a finding arrives, so no path in the map has an empty one.
    if (list.is_null()) list = Json::array();
    list.push_back(std::move(d));
  }
}

}  // namespace

void Workspace::setFolder(const std::string& folder) {
  std::string servers = platform::join(folder, "servers");
  auto info = fs_.stat(servers);
  root_ = info && info->isDir ? servers : folder;
}

const std::string* Workspace::text(const std::string& path) const {
  auto it = texts_.find(path);
  return it == texts_.end() ? nullptr : &it->second;
}

void Workspace::open(const std::string& path, std::string text) {
  texts_[path] = std::move(text);
  // One counter serves all documents, so a document closed and reopened gets a new version and
  // cannot match its old stamp. It starts at 1, which keeps it apart from the 0 of files on disk.
  versions_[path] = ++lastVersion_;
}

void Workspace::close(const std::string& path) {
  texts_.erase(path);
  versions_.erase(path);
}

std::string* Workspace::mutableText(const std::string& path) {
  auto it = texts_.find(path);
  if (it == texts_.end()) return nullptr;
  // The version rises before the caller edits, so the edit must be done before the next diagnose;
  // a later write through the same pointer would go unnoticed.
  versions_[path] = ++lastVersion_;
  return &it->second;
}

std::optional<Workspace::Stamp> Workspace::stampOf(platform::FileSystem& overlay, const std::string& path) const {
  if (auto v = versions_.find(path); v != versions_.end()) return Stamp{v->second, 0, 0};
  auto info = overlay.stat(path);
  if (!info) return std::nullopt;  // read again, to tell why it cannot be
  return Stamp{0, info->size, info->mtimeNs};
}

c2::Load Workspace::loadFolder(platform::FileSystem& overlay) {
  std::unordered_map<std::string, Kept> next;     // the files this load finds
  std::unordered_map<std::string, Stamp> stamps;  // of those read again, taken before they are read
  next.reserve(kept_.size());
  c2::Keeping keeping{[&](const std::string& path) -> std::shared_ptr<const c2::KeptFile> {
                        auto stamp = stampOf(overlay, path);
                        auto kept = kept_.find(path);
                        // A matching file moves over to the new map. Files this load does not ask
                        // for are left behind and so forgotten when kept_ is replaced.
                        if (stamp && kept != kept_.end() && kept->second.stamp == *stamp) {
                          return next.emplace(path, kept->second).first->second.file;
                        }
                        // Taken before the read, so a write that lands in between leaves an older
                        // stamp and, if size or time differ, the file is read again next time.
                        if (stamp) stamps[path] = *stamp;
                        return nullptr;
                      },
                      [&](const std::string& path, std::shared_ptr<const c2::KeptFile> file) {
                        auto stamp = stamps.find(path);
                        // A file without a stamp is not kept, so the next load tries it afresh.
                        if (stamp != stamps.end()) next[path] = Kept{stamp->second, std::move(file)};
                      }};
  c2::Load load = c2::loadFolderKept(overlay, *root_, lint::loadOptions(true, {}, true), keeping);
  kept_ = std::move(next);
  return load;
}

bool Workspace::inside(const std::string& path) const {
  if (!root_) return false;
  const std::string& r = *root_;
  // The separator check tells siblings apart: with root /w/servers, /w/servers/a.hcl is inside but
  // /w/servers2/a.hcl is not. The root itself is too short to pass.
  return path.size() > r.size() + 1 && path.compare(0, r.size(), r) == 0 && path[r.size()] == platform::separator();
}

Json Workspace::published(const std::string& path) const {
  auto it = published_.find(path);
  return it == published_.end() ? Json::array() : it->second;
}

std::vector<Json> Workspace::diagnose(const std::vector<std::string>& always) {
  OverlayFs overlay(fs_, texts_);
  Texts texts(overlay);
  std::map<std::string, Json> now;
  if (root_) {
    c2::Load load = loadFolder(overlay);
    report::Report r = report::build(load, {*root_, *root_}, overlay);
    collect(load, r, false, texts, encoding_, now);
    // Moved out only after the report is built from the load.
    connections_ = std::move(load.connections);
  }
  for (const auto& entry : texts_) {
    if (inside(entry.first)) continue;
    c2::Load load = c2::loadFolder(overlay, entry.first, lint::loadOptions(true, {}, true));
    report::Report r = report::build(load, {entry.first, entry.first}, overlay);
    collect(load, r, true, texts, encoding_, now);
  }
  std::set<std::string> paths(always.begin(), always.end());
  for (const auto& entry : now) paths.insert(entry.first);
  // Files published earlier but now without findings must be visited too, so that an empty array
  // clears them at the client.
  for (const auto& entry : published_) paths.insert(entry.first);
  std::vector<Json> out;
  for (const auto& path : paths) {
    Json was = published(path);
    auto it = now.find(path);
    Json is = it == now.end() ? Json::array() : it->second;
    if (was == is && always.end() == std::find(always.begin(), always.end(), path)) continue;
    out.push_back(Json{{"uri", uriOf(path)}, {"diagnostics", is}});
  }
  // Replaced last, because published() reads the old state in the loop above.
  published_ = std::move(now);
  return out;
}

}  // namespace lsp
