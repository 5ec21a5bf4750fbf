#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/read_whole.h"
#include "platform/winapi.h"

namespace platform {

namespace {

using win::Handle;
using win::wide;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The read-only attribute is the only permission a Windows file has; it
// shows as the missing write bits.
uint32_t modeOf(DWORD attributes) {
  const bool dir = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  uint32_t mode = dir ? 0777 : 0666;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) mode &= ~0222u;
  return mode;
}

FileInfo infoOf(std::string name, DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written) {
  FileInfo fi;
  fi.name = std::move(name);
  fi.isDir = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Symbolic links and junctions alike are reparse points; none is followed.
  fi.isSymlink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  fi.size = fi.isDir ? 0 : (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  fi.mtimeNs = win::unixNanos(written);
  fi.mode = modeOf(attributes);
  return fi;
}

// The folder part of `path`, "." when it has none.
std::string folderOf(const std::string& path) {
  auto pos = path.find_last_of("\\/");
  if (pos == std::string::npos) return ".";
  if (pos == 0 || (pos == 2 && path[1] == ':')) return path.substr(0, pos + 1);
  return path.substr(0, pos);
}

// `path` made absolute against the working folder; as it is when that fails.
std::string fullPath(const std::string& path) {
  const std::wstring w = wide(path);
  const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring buf(n, L'\0');
  const DWORD got = GetFullPathNameW(w.c_str(), n, buf.data(), nullptr);
  if (got == 0 || got >= n) return path;
  return win::utf8(std::wstring_view(buf.data(), got));
}

// "C:", "C:\" and "\" name a drive or its root, which always exist.
bool isRoot(const std::string& path) {
  if (path.size() == 1 && isSeparator(path[0])) return true;
  if (path.size() == 2 && path[1] == ':') return true;
  return path.size() == 3 && path[1] == ':' && isSeparator(path[2]);
}

bool writeAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return true;
}

// The file a link (a reparse point) at `path` leads to; `path` itself for
// any other entry and for a missing one.
base::Result<std::string> finalPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  Handle h(CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return base::Fail(base::systemError("open", path, win::lastError()));
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return base::Fail(base::systemError("open", path, win::lastError()));
    if (n < buf.size()) return win::utf8(std::wstring_view(buf.data(), n));
    buf.resize(n + 1);
  }
}

// An existing target (reached from `path`) that may not be written: a
// folder, a file with the read-only attribute, or one whose access list
// refuses the running user. Opening it for writing without truncating
// changes nothing.
base::Status writable(const std::string& path, const std::wstring& target, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return base::Fail(base::systemError("open", path, std::make_error_code(std::errc::is_a_directory)));
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return base::Fail(base::systemError("open", path, std::make_error_code(std::errc::permission_denied)));
  Handle probe(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe.valid()) {
    auto code = win::lastError();
    if (code == std::errc::permission_denied) return base::Fail(base::systemError("open", path, code));
  }
  return base::Status::Ok();
}

// The read loop of both whole-file reads (platform/read_whole.h).
template <class Grow>
base::Result<size_t> readWhole(const std::string& path, Grow grow) {
  Handle f(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) {
    auto code = win::lastError();
    // A folder cannot be opened as a file; say so as other systems do.
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return base::Fail(base::systemError("read", path, std::make_error_code(std::errc::is_a_directory)));
    return base::Fail(base::systemError("open", path, code));
  }
  // Room for one byte more than the file's size: the read that finds the
  // end needs no more.
  size_t room = size_t{1} << 16;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(f.get(), &size) && size.QuadPart > 0) {
    if (static_cast<uint64_t>(size.QuadPart) > kMaxReadBytes) return base::Fail(fileTooLarge(path));
    room = static_cast<size_t>(size.QuadPart) + 1;
  }
  char* at = grow(room, 0);
  size_t len = 0;
  for (;;) {
    if (len == room) {
      if (len > kMaxReadBytes) return base::Fail(fileTooLarge(path));
      room = std::min<size_t>(2 * len, kMaxReadBytes + 1);
      at = grow(room, len);
    }
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(room - len, size_t{1} << 30));
    if (!ReadFile(f.get(), at + len, ask, &n, nullptr))
      return base::Fail(base::systemError("read", path, win::lastError()));
    if (n == 0) break;
    len += n;
  }
  if (len > kMaxReadBytes) return base::Fail(fileTooLarge(path));
  return len;
}

class WindowsFileSystem final : public FileSystem {
 public:
  base::Result<std::string> readFile(const std::string& path) override {
    return whole::asString(path, [](const std::string& p, auto grow) { return readWhole(p, grow); });
  }

  base::Status readFileInto(const std::string& path, FileBytes& into) override {
    return whole::into(path, into, [](const std::string& p, auto grow) { return readWhole(p, grow); });
  }

  base::Status writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) override {
    // A full path: ReplaceFileW under wine refuses relative names.
    auto resolved = finalPath(fullPath(path));
    if (!resolved) return base::Fail(std::move(resolved).error());
    const std::wstring target = wide(*resolved);
    const DWORD existing = GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
      if (auto st = writable(path, target, existing); !st) return st;
    }
    const bool readOnly = existing == INVALID_FILE_ATTRIBUTES && (perm & 0200) == 0;

    const std::string dir = folderOf(*resolved);
    static std::atomic<unsigned> counter{0};
    std::wstring tmp;
    Handle f;
    for (int attempt = 0; attempt < 100 && !f.valid(); ++attempt) {
      const std::string name = "." + std::string(baseName(*resolved)) + ".tmp-" +
                               std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "-" +
                               std::to_string(counter.fetch_add(1));
      tmp = wide(join(dir, name));
      f = Handle(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!f.valid() && GetLastError() != ERROR_FILE_EXISTS)
        return base::Fail(base::systemError("open", path, win::lastError()));
    }
    if (!f.valid()) return base::Fail(base::systemError("open", path, win::lastError()));

    auto discard = [&] {
      f.reset();
      SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(tmp.c_str());
    };
    auto fail = [&](const char* op) {
      auto code = win::lastError();
      discard();
      return base::Fail(base::systemError(op, path, code));
    };
    if (!writeAll(f.get(), data)) return fail("write");
    if (!FlushFileBuffers(f.get())) return fail("sync");
    if (!f.reset()) return fail("close");
    if (existing == INVALID_FILE_ATTRIBUTES) {
      if (readOnly && !SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_READONLY)) return fail("chmod");
      if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail("rename");
      return base::Status::Ok();
    }
    // Replacing keeps the old file's owner, access list and attributes: the
    // new content takes them over, as a truncating write would have kept them.
    // Without the flag that ignores merge errors, a file whose access list
    // cannot be carried over is refused and stays as it was.
    if (!ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, 0, nullptr, nullptr)) return fail("rename");
    return base::Status::Ok();
  }

  base::Status checkWritable(const std::string& path) override {
    auto resolved = finalPath(path);
    if (!resolved) return base::Fail(std::move(resolved).error());
    const std::wstring target = wide(*resolved);
    const DWORD existing = GetFileAttributesW(target.c_str());
    if (existing == INVALID_FILE_ATTRIBUTES) return base::Status::Ok();
    return writable(path, target, existing);
  }

  base::Result<FileInfo> stat(const std::string& path) override {
    // Opening follows a link to its target; a folder opens only with the
    // backup flag.
    Handle h(CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return base::Fail(base::systemError("stat", path, win::lastError()));
    BY_HANDLE_FILE_INFORMATION data{};
    if (!GetFileInformationByHandle(h.get(), &data))
      return base::Fail(base::systemError("stat", path, win::lastError()));
    return infoOf(std::string(baseName(path)), data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
                  data.ftLastWriteTime);
  }

  base::Status mkdirAll(const std::string& path, uint32_t perm) override {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return base::Status::Ok();
      return base::Fail(base::systemError("mkdir", path, std::make_error_code(std::errc::not_a_directory)));
    }
    std::string trimmed = path;
    while (trimmed.size() > 1 && isSeparator(trimmed.back()) && !isRoot(trimmed)) trimmed.pop_back();
    auto pos = trimmed.find_last_of("\\/");
    if (pos != std::string::npos && pos > 0) {
      const std::string parent = trimmed.substr(0, pos);
      if (!isRoot(parent)) {
        auto made = mkdirAll(parent, perm);
        if (!made) return made;
      }
    }
    if (!CreateDirectoryW(wide(trimmed).c_str(), nullptr)) {
      auto code = win::lastError();
      const DWORD now = GetFileAttributesW(wide(trimmed).c_str());
      if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return base::Status::Ok();  // made by someone else meanwhile
      return base::Fail(base::systemError("mkdir", path, code));
    }
    return base::Status::Ok();
  }

  base::Result<FileInfo> lstat(const std::string& path) override {
    // These facts come from the directory entry, with 100 ns modification
    // times, and describe a reparse point itself rather than its target.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data))
      return base::Fail(base::systemError("lstat", path, win::lastError()));
    return infoOf(std::string(baseName(path)), data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
                  data.ftLastWriteTime);
  }

  base::Result<std::vector<FileInfo>> readDir(const std::string& path) override {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = wide(join(path, "*"));
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    std::vector<FileInfo> out;
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      const DWORD attributes = GetFileAttributesW(wide(path).c_str());
      // An empty drive root has not even "." to list.
      if (code == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return out;
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return base::Fail(base::systemError("open", path, std::make_error_code(std::errc::not_a_directory)));
      return base::Fail(base::systemError("open", path, win::errorCode(code)));
    }
    for (;;) {
      const std::wstring_view name(found.cFileName);
      if (name != L"." && name != L"..")
        out.push_back(infoOf(win::utf8(name), found.dwFileAttributes, found.nFileSizeHigh, found.nFileSizeLow,
                             found.ftLastWriteTime));
      if (!FindNextFileW(h, &found)) {
        const DWORD code = GetLastError();
        FindClose(h);
        if (code == ERROR_NO_MORE_FILES) break;
        return base::Fail(base::systemError("readdirent", path, win::errorCode(code)));
      }
    }
    std::sort(out.begin(), out.end(), [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
    return out;
  }
};

}  // namespace

FileSystem& osFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

char separator() { return '\\'; }

base::Result<std::string> executablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return base::Fail(base::systemError("getmodulefilename", "", win::lastError()));
    // A full buffer means the name may have been cut.
    if (n < buf.size()) return win::utf8(std::wstring_view(buf.data(), n));
    if (buf.size() >= 32768)
      return base::Fail(base::systemError("getmodulefilename", "", std::make_error_code(std::errc::filename_too_long)));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace platform
