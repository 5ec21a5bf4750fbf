#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/fs.h"
#include "platform/read_whole.h"

namespace platform {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

FileInfo infoOf(std::string name, const struct stat& st) {
  FileInfo fi;
  fi.name = std::move(name);
  fi.isDir = S_ISDIR(st.st_mode);
  fi.isSymlink = S_ISLNK(st.st_mode);
  fi.size = static_cast<uint64_t>(st.st_size);
  fi.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  fi.mode = static_cast<uint32_t>(st.st_mode & 07777);
  return fi;
}

// Closes a descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string folderOf(const std::string& path) {
  auto pos = path.find_last_of('/');
  if (pos == std::string::npos) return ".";
  return pos == 0 ? "/" : path.substr(0, pos);
}

// The text of a symbolic link.
bool readLink(const std::string& path, std::string& out) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buf.size()) {
      out.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

// The path that is no symbolic link at the end of the chain of links that
// starts at `path` (`path` itself when it is none), whether or not a file
// is there. The links' folders are not resolved: the file that replaces the
// target is made beside it through the same folders.
base::Result<std::string> finalPath(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the system's own limit for one look-up
  std::string at = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string link;
    if (!readLink(at, link)) return base::Fail(base::systemError("readlink", path, lastError()));
    at = !link.empty() && link.front() == '/' ? link : join(folderOf(at), link);
  }
  return base::Fail(base::systemError("open", path, std::make_error_code(std::errc::too_many_symbolic_link_levels)));
}

// An existing `target` (reached from `path`) that the running user may not
// write, or a folder, refused as opening it for writing would be.
base::Status writable(const std::string& path, const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return base::Fail(base::systemError("open", path, std::make_error_code(std::errc::is_a_directory)));
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return base::Fail(base::systemError("open", path, lastError()));
  return base::Status::Ok();
}

// The read loop of both whole-file reads (platform/read_whole.h).
template <class Grow>
base::Result<size_t> readWhole(const std::string& path, Grow grow) {
  Fd f;
  // Without O_NONBLOCK, opening a named pipe waits for a writer: a pipe
  // named like a configuration file would stop the program for good.
  // Regular files ignore the flag; a pipe or terminal gives what it holds.
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (f.fd < 0) return base::Fail(base::systemError("open", path, lastError()));
  struct stat st {};
  const bool known = ::fstat(f.fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode))
    return base::Fail(base::systemError("read", path, std::make_error_code(std::errc::is_a_directory)));
  if (known && static_cast<uint64_t>(st.st_size) > kMaxReadBytes) return base::Fail(fileTooLarge(path));
  const size_t expected = known && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  // Asking for one byte more than the file's size lets a file that has not
  // changed since fstat be read with a single call.
  size_t room = expected + 1;
  char* at = grow(room, 0);
  size_t len = 0;
  for (;;) {
    if (len == room) {
      if (len > kMaxReadBytes) return base::Fail(fileTooLarge(path));
      room = std::min<size_t>(std::max<size_t>(2 * len, 1 << 16), kMaxReadBytes + 1);
      at = grow(room, len);
    }
    ssize_t n = ::read(f.fd, at + len, room - len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::Fail(base::systemError("read", path, lastError()));
    }
    if (n == 0) break;
    len += static_cast<size_t>(n);
    if (expected > 0 && len == expected && len < room) break;
  }
  if (len > kMaxReadBytes) return base::Fail(fileTooLarge(path));
  return len;
}

class PosixFileSystem final : public FileSystem {
 public:
  base::Result<std::string> readFile(const std::string& path) override {
    return whole::asString(path, [](const std::string& p, auto grow) { return readWhole(p, grow); });
  }

  base::Status readFileInto(const std::string& path, FileBytes& into) override {
    return whole::into(path, into, [](const std::string& p, auto grow) { return readWhole(p, grow); });
  }

  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) override {
    auto resolved = finalPath(path);
    if (!resolved) return base::Fail(std::move(resolved).error());
    const std::string& target = *resolved;
    mode_t mode = static_cast<mode_t>(perm);
    struct stat old {};
    const bool existing = ::stat(target.c_str(), &old) == 0;
    if (existing) {
      if (auto st = writable(path, target); !st) return st;
      mode = old.st_mode & 07777;
    }
    const std::string dir = folderOf(target);
    std::string tmp = join(dir, "." + std::string(baseName(target)) + ".tmp-XXXXXX");
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    Fd f;
    f.fd = ::mkstemp(name.data());
    if (f.fd < 0) return base::Fail(base::systemError("open", path, lastError()));
    tmp.assign(name.data());
    auto fail = [&](const char* op) {
      auto code = lastError();
      ::unlink(tmp.c_str());
      return base::Fail(base::systemError(op, path, code));
    };
    if (!writeAll(f.fd, data)) return fail("write");
    // The owner and group first: changing them may clear the set-id bits
    // that the mode then puts back.
    if (existing) {
      struct stat mine {};
      if (::fstat(f.fd, &mine) != 0) return fail("stat");
      if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) {
        if (::fchown(f.fd, mine.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1),
                     mine.st_gid != old.st_gid ? old.st_gid : static_cast<gid_t>(-1)) != 0)
          return fail("chown");
      }
    }
    if (::fchmod(f.fd, mode) != 0) return fail("chmod");
    if (::fsync(f.fd) != 0) return fail("sync");
    if (::close(f.fd) != 0) {
      f.fd = -1;
      return fail("close");
    }
    f.fd = -1;
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("rename");
    Fd d;
    d.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0) ::fsync(d.fd);  // best effort: the rename is already done
    return base::Status::Ok();
  }

  base::Status checkWritable(const std::string& path) override {
    auto resolved = finalPath(path);
    if (!resolved) return base::Fail(std::move(resolved).error());
    struct stat st {};
    if (::stat(resolved->c_str(), &st) != 0) return base::Status::Ok();
    return writable(path, *resolved);
  }

  base::Result<FileInfo> stat(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return base::Fail(base::systemError("stat", path, lastError()));
    return infoOf(std::string(baseName(path)), st);
  }

  base::Status mkdirAll(const std::string& path, uint32_t perm) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return base::Status::Ok();
      return base::Fail(base::systemError("mkdir", path, std::make_error_code(std::errc::not_a_directory)));
    }
    auto pos = path.find_last_of('/');
    if (pos != std::string::npos && pos > 0) {
      auto parent = mkdirAll(path.substr(0, pos), perm | 0700);
      if (!parent) return parent;
    }
    if (::mkdir(path.c_str(), static_cast<mode_t>(perm)) != 0) {
      auto code = lastError();
      if (code == std::errc::file_exists && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return base::Status::Ok();
      return base::Fail(base::systemError("mkdir", path, code));
    }
    return base::Status::Ok();
  }

  base::Result<FileInfo> lstat(const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return base::Fail(base::systemError("lstat", path, lastError()));
    return infoOf(std::string(baseName(path)), st);
  }

  base::Result<std::vector<FileInfo>> listDir(const std::string& path) override { return list(path, false); }

  base::Result<std::vector<FileInfo>> readDir(const std::string& path) override { return list(path, true); }

 private:
  // A folder's entries; without `facts` only names and kinds, taken from the
  // listing itself where the file system gives them.
  base::Result<std::vector<FileInfo>> list(const std::string& path, bool facts) {
    DIR* d = ::opendir(path.c_str());
    if (d == nullptr) return base::Fail(base::systemError("open", path, lastError()));
    std::vector<FileInfo> out;
    int dfd = ::dirfd(d);
    for (;;) {
      errno = 0;
      struct dirent* e = ::readdir(d);
      if (e == nullptr) {
        if (errno != 0) {
          auto code = lastError();
          ::closedir(d);
          return base::Fail(base::systemError("readdirent", path, code));
        }
        break;
      }
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      if (!facts && e->d_type != DT_UNKNOWN) {
        FileInfo fi;
        fi.name = e->d_name;
        fi.isDir = e->d_type == DT_DIR;
        fi.isSymlink = e->d_type == DT_LNK;
        out.push_back(std::move(fi));
        continue;
      }
      struct stat st {};
      if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // vanished since it was listed
        auto code = lastError();
        ::closedir(d);
        return base::Fail(base::systemError("lstat", join(path, e->d_name), code));
      }
      out.push_back(infoOf(e->d_name, st));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
    return out;
  }
};

}  // namespace

FileSystem& osFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

char separator() { return '/'; }

base::Result<std::string> executablePath() {
  std::vector<char> buf(PATH_MAX + 1);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return base::Fail(base::systemError("readlink", "/proc/self/exe", lastError()));
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace platform
