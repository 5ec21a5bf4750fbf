#include "testsupport/testsupport.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace stdfs = std::filesystem;

TempDir::TempDir() {
  // create_directory creates nothing on a name already taken, so a random
  // name either gives a folder of our own or another try.
  std::random_device seed;
  std::mt19937_64 gen(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    stdfs::path p = stdfs::temp_directory_path() / ("tw-test-" + std::to_string(gen() % 1000000000));
    std::error_code ec;
    if (stdfs::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
  }
  throw std::runtime_error("no fresh temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give back permissions a test may have taken away, so removal works.
  for (auto it = stdfs::recursive_directory_iterator(path_, ec); !ec && it != stdfs::end(it); it.increment(ec))
    if (it->is_directory(ec)) stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
  stdfs::remove_all(path_, ec);
}

void TempDir::write(const std::string& rel, const std::string& text) const {
  stdfs::create_directories(stdfs::path(path(rel)).parent_path());
  std::ofstream(path(rel), std::ios::binary) << text;
}

std::string TempDir::read(const std::string& rel) const {
  std::ifstream in(path(rel), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void TempDir::copyFile(const std::string& from, const std::string& rel) const {
  stdfs::create_directories(stdfs::path(path(rel)).parent_path());
  stdfs::copy_file(from, path(rel), stdfs::copy_options::overwrite_existing);
}

std::string maskClock(std::string text) {
  static const std::regex clock(R"(\[\d\d:\d\d:\d\d\])");
  return std::regex_replace(text, clock, "[TT:TT:TT]");
}

}  // namespace testsupport
