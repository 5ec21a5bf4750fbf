#pragma once

#include <string>

// A fresh folder on the real file system for one test, removed with
// everything in it at the end.
namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `rel` is written with "/"; the path uses the platform's separator.
  std::string path(std::string rel) const;
  // Writes a file, creating its folders.
  void write(const std::string& rel, const std::string& text) const;
  void mkdir(const std::string& rel) const;
  // The whole content of a file; empty when it cannot be read.
  std::string read(const std::string& rel) const;
  bool exists(const std::string& rel) const;
  // Copies a file (keeping its mode) to `rel`.
  void copyFile(const std::string& from, const std::string& rel) const;

 private:
  std::string path_;
};

}  // namespace testsupport
