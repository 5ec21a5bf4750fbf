#pragma once

// A fresh folder for one test, removed with everything in it at the end.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testing_tempdir {

class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937_64 gen(seed());
    // create_directory creates nothing on a name already taken.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      auto p = std::filesystem::temp_directory_path() / ("tw-legacy-" + std::to_string(gen() % 1000000000));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) path_ = p.string();
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `rel` is written with "/"; the path uses the platform's separator.
  std::string path(std::string rel) const {
    const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
    for (char& c : rel) {
      if (c == '/') c = sep;
    }
    return path_ + sep + rel;
  }

  // Writes `text` to `rel`, creating its folders.
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(path(rel)).parent_path());
    std::ofstream(path(rel), std::ios::binary) << text;
  }
  void mkdir(const std::string& rel) const { std::filesystem::create_directories(path(rel)); }

  // The whole content of `rel`, or "<missing>".
  std::string read(const std::string& rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace testing_tempdir
