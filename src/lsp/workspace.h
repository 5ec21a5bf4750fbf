#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
  void open(const std::string& path, std::string text) { texts_[path] = std::move(text); }
  void close(const std::string& path) { texts_.erase(path); }
  std::string* mutableText(const std::string& path);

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
  bool inside(const std::string& path) const;

  platform::FileSystem& fs_;
  Encoding encoding_;
  std::optional<std::string> root_;
  std::map<std::string, std::string> texts_;   // open documents by path
  std::map<std::string, Json> published_;      // non-empty diagnostics by path
  c2::ConnectionMap connections_;
};

}  // namespace lsp
