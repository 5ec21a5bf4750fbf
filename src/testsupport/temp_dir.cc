/*
 * Makes one randomly named folder under the system's temporary directory, offers file operations
 * inside it, and deletes it on destruction. Relative paths are first joined to the root as UTF-8
 * text by path(), then turned into library paths by fsPath. The constructor throws when it gets no
 * folder, whereas the destructor takes errors as codes and carries on with the clean-up.
 */
#include "testsupport/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace stdfs = std::filesystem;

namespace {

// Paths are UTF-8 text, as the platform layer takes them, on every system.
stdfs::path fsPath(const std::string& utf8) {
  // The char8_t string marks the bytes as UTF-8; from plain char, Windows would decode them with
  // the narrow code page.
  return stdfs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8Text(const stdfs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace

TempDir::TempDir() {
  // create_directory creates nothing on a name already taken, so a random
  // name either gives a folder of our own or another try.
  std::random_device seed;
  std::mt19937_64 gen(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    stdfs::path p = stdfs::temp_directory_path() / ("tw-test-" + std::to_string(gen() % 1000000000));
    std::error_code ec;
    // False covers a taken name as well as a real error; both lead to another try, up to 100 in
    // all.
    if (stdfs::create_directory(p, ec)) {
      path_ = utf8Text(p);
      return;
    }
  }
  throw std::runtime_error("no fresh temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give back permissions a test may have taken away, so removal works.
  stdfs::permissions(fsPath(path_), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
  // A folder is visited before the iterator descends into it, so its permissions are back by the
  // time increment opens it.
  for (auto it = stdfs::recursive_directory_iterator(fsPath(path_), ec); !ec && it != stdfs::end(it);
       it.increment(ec)) {
    std::error_code ignored;
    // Setting permissions follows links, so a link would change its target, which may lie outside
    // this folder.
    if (it->is_symlink(ignored)) continue;
    if (it->is_directory(ignored))
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
    else
      stdfs::permissions(it->path(), stdfs::perms::owner_read | stdfs::perms::owner_write, stdfs::perm_options::add,
                         ignored);
  }
  stdfs::remove_all(fsPath(path_), ec);
}

void TempDir::write(const std::string& rel, const std::string& text) const {
  stdfs::create_directories(fsPath(path(rel)).parent_path());
  // Binary mode keeps "\n" from becoming "\r\n" on Windows.
  std::ofstream(fsPath(path(rel)), std::ios::binary) << text;
}

std::string TempDir::path(std::string rel) const {
  for (char& c : rel) {
    if (c == '/') c = static_cast<char>(stdfs::path::preferred_separator);
  }
  return path_ + static_cast<char>(stdfs::path::preferred_separator) + rel;
}

void TempDir::mkdir(const std::string& rel) const { stdfs::create_directories(fsPath(path(rel))); }

bool TempDir::exists(const std::string& rel) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return stdfs::exists(stdfs::symlink_status(fsPath(path(rel)), ec));
}

std::string TempDir::read(const std::string& rel) const {
  std::ifstream in(fsPath(path(rel)), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void TempDir::copyFile(const std::string& from, const std::string& rel) const {
  stdfs::create_directories(fsPath(path(rel)).parent_path());
  // Without overwrite_existing, copying onto a file already there would throw.
  stdfs::copy_file(fsPath(from), fsPath(path(rel)), stdfs::copy_options::overwrite_existing);
}

}  // namespace testsupport
