/*
 * Stands in front of another file system, refusing the calls that match a registered fault and
 * passing the others on. Faults are matched against the path as the caller gave it, before any
 * redirection. After that, inward turns the path into the one the inner file system knows, and
 * outward turns the paths in its errors back.
 */
#include "testsupport/faulty_fs.h"

namespace testsupport {

namespace {

// `path` is `root` or lies below it.
bool within(const std::string& path, const std::string& root) {
  // The character after the root must be a separator: "/a/b" holds "/a/b/c" but not "/a/bc". An
  // empty root holds nothing, so without a redirection inward leaves paths alone.
  if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
  return path.size() == root.size() || path[root.size()] == '/' || path[root.size()] == '\\';
}

std::string replacePrefixes(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  // The search goes on behind the inserted text; otherwise turning "/a" into "/a/b" would find its
  // own result again and not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// A second call replaces the first: there is one redirection at a time.
void FaultyFileSystem::redirect(std::string from, std::string to) {
  from_ = std::move(from);
  to_ = std::move(to);
}

// The first fault added wins when several fit. The pointer leads into faults_, so it is good only
// until the faults are changed.
const FaultyFileSystem::Fault* FaultyFileSystem::match(Op op, const std::string& path) const {
  for (const auto& f : faults_) {
    if (f.op == op && within(path, f.path)) return &f;
  }
  return nullptr;
}

// Counts the refusal as well as wording it, so it is called once for each refused call.
base::Error FaultyFileSystem::refusal(const Fault& f, const std::string& path) {
  ++refused_;
  return base::systemError(f.word, path, std::make_error_code(f.code));
}

std::string FaultyFileSystem::inward(const std::string& path) const {
  if (!within(path, from_)) return path;
  // With "/app" redirected to "/tmp/x", "/app/lang" becomes "/tmp/x/lang" and "/app" itself
  // "/tmp/x".
  return to_ + path.substr(from_.size());
}

// Rewrites the message alone. The code and operation are kept, and the wrapped steps are put back
// one by one with their text unchanged, so a caller can still test the error by its code.
base::Error FaultyFileSystem::outward(const base::Error& err) const {
  base::Error out = base::Error(replacePrefixes(err.message(), to_, from_), err.code()).withOperation(err.operation());
  const auto& steps = err.steps();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) out = std::move(out).wrap(*it);
  return out;
}

base::Result<std::string> FaultyFileSystem::readFile(const std::string& path) {
  if (const Fault* f = match(Op::ReadFile, path)) return base::Fail(refusal(*f, path));
  auto r = inner_.readFile(inward(path));
  if (!r) return base::Fail(outward(r.error()));
  return r;
}

base::Status FaultyFileSystem::writeFileAtomic(const std::string& path, std::string_view data, uint32_t perm) {
  if (const Fault* f = match(Op::WriteFile, path)) return base::Fail(refusal(*f, path));
  auto st = inner_.writeFileAtomic(inward(path), data, perm);
  if (!st) return base::Fail(outward(st.error()));
  return st;
}

base::Status FaultyFileSystem::mkdirAll(const std::string& path, uint32_t perm) {
  if (const Fault* f = match(Op::MkdirAll, path)) return base::Fail(refusal(*f, path));
  auto st = inner_.mkdirAll(inward(path), perm);
  if (!st) return base::Fail(outward(st.error()));
  return st;
}

base::Result<platform::FileInfo> FaultyFileSystem::lstat(const std::string& path) {
  if (const Fault* f = match(Op::Lstat, path)) return base::Fail(refusal(*f, path));
  auto r = inner_.lstat(inward(path));
  if (!r) return base::Fail(outward(r.error()));
  return r;
}

// Links and permissions are the inner file system's: no faults of their own.
base::Result<platform::FileInfo> FaultyFileSystem::stat(const std::string& path) {
  auto r = inner_.stat(inward(path));
  if (!r) return base::Fail(outward(r.error()));
  return r;
}

base::Status FaultyFileSystem::checkWritable(const std::string& path) {
  auto st = inner_.checkWritable(inward(path));
  if (!st) return base::Fail(outward(st.error()));
  return st;
}

base::Result<std::vector<platform::FileInfo>> FaultyFileSystem::readDir(const std::string& path) {
  if (const Fault* f = match(Op::ReadDir, path)) return base::Fail(refusal(*f, path));
  auto r = inner_.readDir(inward(path));
  if (!r) return base::Fail(outward(r.error()));
  return r;
}

}  // namespace testsupport
