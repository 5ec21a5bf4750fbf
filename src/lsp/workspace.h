#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "c2/config_map.h"
#include "c2/connection.h"
#include "lsp/text.h"
#include "platform/fs.h"

namespace lsp {

using Json = nlohmann::ordered_json;

// The servers folder and the open documents in it (or outside it), and the
// diagnostics last published for each file.
class Workspace {
 public:
  Workspace(platform::FileSystem& fs, Encoding encoding) : fs_(fs), encoding_(encoding) {}

  // The servers folder of a workspace folder: its `servers` folder when it
  // has one, else the folder itself.
  void setFolder(const std::string& folder);
  const std::optional<std::string>& root() const { return root_; }
  void setEncoding(Encoding e) { encoding_ = e; }

  bool isOpen(const std::string& path) const { return texts_.count(path) != 0; }
  const std::string* text(const std::string& path) const;
  void open(const std::string& path, std::string text);
  void close(const std::string& path);
  // The text of an open document, to be changed: the next diagnose() decodes
  // it again.
  std::string* mutableText(const std::string& path);
  // A file of the servers folder that changed, appeared or went on disk, as
  // the client's file watcher tells: the next diagnose() reads it again even
  // when its size and time look the same.
  void changedOnDisk(const std::string& path) { kept_.erase(path); }

  // The publishDiagnostics notifications' params for every file whose
  // diagnostics differ from those published last, and for each of `always`
  // (the URIs of files just opened, changed or closed).
  std::vector<Json> diagnose(const std::vector<std::string>& always);

  // The server entries of the last load of the servers folder.
  const c2::ConnectionMap& connections() const { return connections_; }

  // The diagnostics of a file as last published, by path (an empty array
  // when none were).
  Json published(const std::string& path) const;

 private:
  // What a file was decoded from: an open document's version, or else the
  // size and time of the file on disk (version 0).
  struct Stamp {
    uint64_t version = 0;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Kept {
    Stamp stamp;
    std::shared_ptr<const c2::KeptFile> file;
  };

  bool inside(const std::string& path) const;
  // The load of the servers folder; only files changed since the last one
  // are read and decoded.
  c2::Load loadFolder(platform::FileSystem& overlay);
  std::optional<Stamp> stampOf(platform::FileSystem& overlay, const std::string& path) const;

  platform::FileSystem& fs_;
  Encoding encoding_;
  std::optional<std::string> root_;
  std::map<std::string, std::string> texts_;  // open documents by path
  std::map<std::string, uint64_t> versions_;  // and their versions, counted over all documents
  uint64_t lastVersion_ = 0;
  std::unordered_map<std::string, Kept> kept_;  // the files of the last load by path
  std::map<std::string, Json> published_;       // non-empty diagnostics by path
  c2::ConnectionMap connections_;
};

}  // namespace lsp
