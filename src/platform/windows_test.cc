// Behaviour of the platform layer that only Windows has: UTF-16 paths, file
// facts from the directory entry, the read-only attribute, the registry's
// driver list, console control events and the colour translator's choice.
#ifdef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/fs.h"
#include "platform/odbc_drivers.h"
#include "platform/signals.h"
#include "platform/winapi.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

namespace stdfs = std::filesystem;

using testsupport::TempDir;

// The inverse of win::unixNanos. The division drops anything finer than 100 ns, so a time that is
// to be read back unchanged must be a multiple of 100.
FILETIME fileTime(int64_t unixNs) {
  const uint64_t steps = static_cast<uint64_t>(unixNs / 100 + 116444736000000000LL);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(steps);
  ft.dwHighDateTime = static_cast<DWORD>(steps >> 32);
  return ft;
}

bool setModified(const std::string& path, int64_t unixNs) {
  // FILE_WRITE_ATTRIBUTES is all the access SetFileTime needs, and the backup flag lets the same
  // call open a folder.
  win::Handle h(CreateFileW(win::wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return false;
  const FILETIME ft = fileTime(unixNs);
  // The null arguments leave the creation and last access times alone.
  return SetFileTime(h.get(), nullptr, nullptr, &ft) != 0;
}

TEST(WindowsPaths, ExecutableIsAFullPathInItsFolder) {
  auto exe = executablePath();
  ASSERT_TRUE(exe.ok()) << exe.error().text();
  auto folder = executableFolder();
  ASSERT_TRUE(folder.ok()) << folder.error().text();
  // This ties the test to the file name of its own program; a renamed test binary fails here.
  EXPECT_EQ(*exe, *folder + "\\platform_test.exe");
  ASSERT_GE(exe->size(), 3u);
  EXPECT_EQ(exe->substr(1, 2), ":\\");
  EXPECT_EQ(join("C:\\servers", "a.hcl"), "C:\\servers\\a.hcl");
  EXPECT_EQ(baseName("C:\\servers\\a.hcl"), "a.hcl");
}

TEST(WindowsFileSystem, Utf8NamesRoundTripInByteOrder) {
  TempDir t;
  auto& fs = osFileSystem();
  // The names are made out of order, so the listing below must come from sorting. By bytes, 'Z'
  // (5A) stands before 'a' (61), and the accented name starts with C3, after all ASCII letters.
  const std::vector<std::string> names = {"b.hcl", "\xc3\xa9t\xc3\xa9.hcl", "Z.hcl", "a.hcl"};
  for (const auto& n : names) ASSERT_TRUE(fs.writeFileAtomic(t.path(n), "x = \"" + n + "\"\n", 0600).ok());
  // Two levels are made but only the upper one is expected in the listing, since readDir does not
  // descend.
  ASSERT_TRUE(fs.mkdirAll(t.path("sub\\deeper"), 0700).ok());
  auto entries = fs.readDir(t.path());
  ASSERT_TRUE(entries.ok()) << entries.error().text();
  std::string listed;
  for (const auto& e : *entries) listed += e.name + (e.isDir ? "\\" : "") + "\n";
  EXPECT_EQ(listed, "Z.hcl\na.hcl\nb.hcl\nsub\\\n\xc3\xa9t\xc3\xa9.hcl\n");
  auto text = fs.readFile(t.path("\xc3\xa9t\xc3\xa9.hcl"));
  ASSERT_TRUE(text.ok()) << text.error().text();
  EXPECT_EQ(*text, "x = \"\xc3\xa9t\xc3\xa9.hcl\"\n");
}

TEST(WindowsFileSystem, ErrorsReadAsOnOtherSystems) {
  TempDir t;
  auto& fs = osFileSystem();
  ASSERT_TRUE(fs.mkdirAll(t.path("d.hcl"), 0700).ok());
  ASSERT_TRUE(fs.writeFileAtomic(t.path("f"), "", 0600).ok());
  struct Case {
    std::string got;
    std::string want;
  };
  // Generic because the calls return different result types that have only ok() and error() in
  // common here.
  auto text = [](const auto& r) { return r.ok() ? std::string("no error") : r.error().text(); };
  // The mkdirAll case expects the error to name f, the part of the path that is in the way, and
  // not the full path asked for.
  const Case cases[] = {
      {text(fs.readFile(t.path("none.hcl"))), "open " + t.path("none.hcl") + ": no such file or directory"},
      {text(fs.readFile(t.path("d.hcl"))), "read " + t.path("d.hcl") + ": is a directory"},
      {text(fs.lstat(t.path("none"))), "lstat " + t.path("none") + ": no such file or directory"},
      {text(fs.readDir(t.path("none"))), "open " + t.path("none") + ": no such file or directory"},
      {text(fs.readDir(t.path("f"))), "open " + t.path("f") + ": not a directory"},
      {text(fs.mkdirAll(t.path("f\\x"), 0700)), "mkdir " + t.path("f") + ": not a directory"},
      {text(fs.writeFileAtomic(t.path("d.hcl"), "", 0600)), "open " + t.path("d.hcl") + ": is a directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // The error must also be recognisable as a missing path without comparing its text.
  EXPECT_TRUE(fs.lstat(t.path("none")).error().notFound());
}

TEST(WindowsFileSystem, OneReadBufferHoldsEachFileAsReadFileGivesIt) {
  TempDir t;
  auto& fs = osFileSystem();
  std::string large(300000, 'x');
  // Line ends throughout the large file, like the CR LF in the small one, would expose any
  // text-mode translation.
  for (size_t i = 0; i < large.size(); i += 97) large[i] = '\n';
  ASSERT_TRUE(fs.writeFileAtomic(t.path("large"), large, 0600).ok());
  ASSERT_TRUE(fs.writeFileAtomic(t.path("small"), "a = 1\r\n", 0600).ok());
  ASSERT_TRUE(fs.writeFileAtomic(t.path("empty"), "", 0600).ok());
  ASSERT_TRUE(fs.mkdirAll(t.path("d.hcl"), 0700).ok());
  // Each file after a larger one, so that stale bytes would show.
  auto outcome = [](const base::Result<std::string>& r) {
    return r.ok() ? "content " + *r : "error " + r.error().text();
  };
  FileBytes buffer;
  // The two names that fail sit between good reads, so the buffer must still work after an error.
  // readFile sets the expected outcome for each name, error text included.
  for (const char* name : {"small", "large", "small", "empty", "none.hcl", "d.hcl", "large", "small"}) {
    SCOPED_TRACE(name);
    const std::string want = outcome(fs.readFile(t.path(name)));
    auto st = fs.readFileInto(t.path(name), buffer);
    EXPECT_EQ(st.ok() ? "content " + std::string(buffer.view()) : "error " + st.error().text(), want);
  }
  // That is 300001 here, and the small file read last must not shrink it.
  EXPECT_EQ(buffer.capacity(), large.size() + 1) << "the room of the largest file, taken once";
}

TEST(WindowsFileSystem, ModificationTimesKeepTheirHundredNanoseconds) {
  TempDir t;
  auto& fs = osFileSystem();
  ASSERT_TRUE(fs.writeFileAtomic(t.path("a.hcl"), "abc", 0600).ok());
  // Two times half a second apart within one second: a watcher that saw
  // whole seconds only would miss the change.
  const int64_t first = 1718000000LL * 1000000000LL + 123456700;
  // The fractions of the second are 123456700 and 623456700 ns, both whole 100 ns steps, so a
  // FILETIME holds them exactly.
  const int64_t second = first + 500000000;
  for (int64_t when : {first, second}) {
    ASSERT_TRUE(setModified(t.path("a.hcl"), when));
    auto info = fs.lstat(t.path("a.hcl"));
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->mtimeNs, when);
    EXPECT_EQ(info->size, 3u);
    // The listing must give the same time as lstat, so that a change can be seen through either.
    auto entries = fs.readDir(t.path());
    ASSERT_TRUE(entries.ok()) << entries.error().text();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].mtimeNs, when);
  }
}

TEST(WindowsFileSystem, ReadOnlyAttributeIsTheModeAndRefusesReplacement) {
  TempDir t;
  auto& fs = osFileSystem();
  ASSERT_TRUE(fs.writeFileAtomic(t.path("rw.hcl"), "one", 0600).ok());
  ASSERT_TRUE(fs.writeFileAtomic(t.path("ro.hcl"), "one", 0400).ok());
  // The read-only attribute leaves just two modes to report: 0600 reads back as 0666 and 0400 as
  // 0444.
  EXPECT_EQ(fs.lstat(t.path("rw.hcl"))->mode, 0666u);
  EXPECT_EQ(fs.lstat(t.path("ro.hcl"))->mode, 0444u);
  // Replacing an existing file keeps its attribute: the 0400 passed here does not make rw.hcl
  // read-only, and its mode is still 0666 afterwards.
  ASSERT_TRUE(fs.writeFileAtomic(t.path("rw.hcl"), "two", 0400).ok());
  EXPECT_EQ(*fs.readFile(t.path("rw.hcl")), "two");
  EXPECT_EQ(fs.lstat(t.path("rw.hcl"))->mode, 0666u);
  // The read-only attribute protects the file as a truncating write would
  // find it protected.
  const std::string refused = "open " + t.path("ro.hcl") + ": permission denied";
  auto st = fs.writeFileAtomic(t.path("ro.hcl"), "two", 0600);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), refused);
  auto check = fs.checkWritable(t.path("ro.hcl"));
  ASSERT_FALSE(check.ok());
  EXPECT_EQ(check.error().text(), refused);
  EXPECT_TRUE(fs.checkWritable(t.path("rw.hcl")).ok());
  // A path that does not exist passes the check, since a write could create it.
  EXPECT_TRUE(fs.checkWritable(t.path("none.hcl")).ok());
  // The refused write must leave both the old content and the read-only state in place.
  EXPECT_EQ(*fs.readFile(t.path("ro.hcl")), "one");
  EXPECT_EQ(fs.lstat(t.path("ro.hcl"))->mode, 0444u);
  // Nothing but the two files is left in the folder.
  auto entries = fs.readDir(t.path());
  ASSERT_TRUE(entries.ok());
  std::string listed;
  for (const auto& e : *entries) listed += e.name + "\n";
  EXPECT_EQ(listed, "ro.hcl\nrw.hcl\n");
}

// HKEY_LOCAL_MACHINE is pointed at a scratch key of the current user for
// the length of a test, so the machine's own driver list is never touched.
class ScratchMachineKey {
 public:
  ScratchMachineKey() {
    // The process id keeps test programs that run at the same time from sharing a key.
    name_ = L"Software\\tarnwick-test-" + std::to_wstring(GetCurrentProcessId());
    // Anything left under the same name by an earlier run goes first, so the driver list starts
    // out absent.
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    // The redirection is tried only once the key exists. It holds for this process alone; others
    // keep seeing the real machine key.
    ok_ = RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr) ==
              ERROR_SUCCESS &&
          RegOverridePredefKey(HKEY_LOCAL_MACHINE, key_) == ERROR_SUCCESS;
  }
  ~ScratchMachineKey() {
    // A null key restores the normal meaning of HKEY_LOCAL_MACHINE. This also runs after a failed
    // constructor, when key_ may still be null.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    if (key_ != nullptr) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
  }
  bool ok() const { return ok_; }
  // Writes through the scratch key itself. The first call creates the drivers key and later calls
  // open the one that exists.
  bool addDriver(const std::wstring& name) {
    HKEY drivers = nullptr;
    if (RegCreateKeyExW(key_, L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &drivers, nullptr) != ERROR_SUCCESS)
      return false;
    // REG_SZ data includes its terminating null, which sizeof counts: ten characters of two bytes,
    // 20 bytes in all.
    const wchar_t data[] = L"Installed";
    const bool done = RegSetValueExW(drivers, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                     sizeof data) == ERROR_SUCCESS;
    RegCloseKey(drivers);
    return done;
  }

 private:
  std::wstring name_;
  HKEY key_ = nullptr;
  // Stays false unless the key was made and the redirection took hold; a test must check it before
  // it uses the driver list.
  bool ok_ = false;
};

// The system chooses the order of the values (wine sorts them, Windows
// keeps the order they were made in), so the names are sorted here.
std::string driverList() {
  auto names = installedODBCDrivers();
  if (!names.ok()) return "error: " + names.error().text();
  std::sort(names->begin(), names->end());
  std::string out;
  for (const auto& n : *names) out += n + "\n";
  return out;
}

TEST(WindowsRegistry, DriverListIsTheValueNamesOfTheKey) {
  ScratchMachineKey machine;
  ASSERT_TRUE(machine.ok());
  // The scratch key is still empty, and a missing drivers key is reported as an error, not as an
  // empty list.
  EXPECT_EQ(driverList(), "error: openkey: no such file or directory");
  ASSERT_TRUE(machine.addDriver(L"SQL Server"));
  ASSERT_TRUE(machine.addDriver(L"odbc driver 17 for sql server"));
  ASSERT_TRUE(machine.addDriver(L"Pilote \u00e9tendu"));
  // Sorting by bytes puts the lower-case name last, and U+00E9 comes back as the UTF-8 bytes C3
  // A9.
  EXPECT_EQ(driverList(), "Pilote \xc3\xa9tendu\nSQL Server\nodbc driver 17 for sql server\n");
}

// Under wine without a console no event can be made from inside; there the
// interrupt is checked end to end by scripts/windows-test.sh (kill -INT of
// the wine process running linter.exe).
TEST(WindowsSignals, ConsoleControlEventsArriveAsSignals) {
  // Needed before any event is made: group 0 below addresses every process on this console, this
  // one included, and the default handling would end it.
  ASSERT_TRUE(notifyTermination().ok());
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) GTEST_SKIP() << "no console to send events to";
  EXPECT_EQ(waitTermination(), kSignalInterrupt);
  // Sent only after the first request was taken, because the queue holds one and would drop a
  // second.
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0));
  EXPECT_EQ(waitTermination(), kSignalInterrupt);
}

TEST(WindowsConsole, PipedOutputKeepsTheEscapeBytes) {
  // Standard output becomes a pipe before the stream is chosen, as when the
  // linter's output is redirected.
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // The test writes and reads on one thread, so the pipe must hold the whole line before anything
  // reads it; 64 KiB is ample.
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
  win::Handle reader(readEnd);
  // Output buffered so far must go to the real stdout and not into the pipe.
  std::fflush(stdout);
  const int savedFd = _dup(_fileno(stdout));
  const HANDLE savedHandle = GetStdHandle(STD_OUTPUT_HANDLE);
  // The descriptor takes over ownership of writeEnd, so only the read end gets a win::Handle; a
  // second owner would close the same handle twice.
  const int pipeFd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY);
  ASSERT_GE(pipeFd, 0);
  ASSERT_EQ(_dup2(pipeFd, _fileno(stdout)), 0);
  // Set as well as the descriptor, so code that asks for the Win32 handle and code that writes
  // through the C runtime both meet the pipe.
  SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);

  std::ostream& out = colourStdout();
  const std::string line = "\x1b[31mERRO\x1b[0m[14:03:07] duplicate key: 'sql01' \n";
  out << line;
  out.flush();
  // Kept for later: a failed expectation reported now would be printed into the pipe.
  const bool good = static_cast<bool>(out);

  // Bytes still held by the C stream must reach the pipe before its descriptor is switched back.
  std::fflush(stdout);
  _dup2(savedFd, _fileno(stdout));
  _close(savedFd);
  SetStdHandle(STD_OUTPUT_HANDLE, savedHandle);
  _close(pipeFd);  // closes the pipe's write end too

  // ReadFile reports the end only when no write end is open. Restoring stdout closed one copy and
  // _close the other; with either left open, the last read would wait forever.
  std::string got;
  char buf[256];
  DWORD n = 0;
  while (ReadFile(reader.get(), buf, sizeof buf, &n, nullptr) && n > 0) got.append(buf, n);
  EXPECT_TRUE(good);
  EXPECT_EQ(got, line);
}

}  // namespace
}  // namespace platform

#endif  // _WIN32
