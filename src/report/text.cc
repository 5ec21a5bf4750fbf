#include "report/text.h"

#include <algorithm>
#include <vector>

#include "base/unicode.h"
#include "platform/fs.h"

namespace report {

namespace {

bool isSeparator(char c) {
  static const char native = platform::separator();
  return c == '/' || c == native;
}

bool isAbsolute(std::string_view p) {
  if (!p.empty() && isSeparator(p[0])) return true;
  return p.size() >= 2 && p[1] == ':';  // a Windows drive
}

}  // namespace

std::string validText(std::string_view s) {
  if (base::validUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  while (!s.empty()) {
    size_t len = 0;
    int32_t cp = base::decodeRune(s, &len);
    if (cp < 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s.substr(0, len));
    }
    s.remove_prefix(len == 0 ? 1 : len);
  }
  return out;
}

namespace {

// An absolute path cut into its start ("/", "//" for a network path, or a
// drive such as "C:/") and its names, "." and ".." applied.
struct Names {
  std::string start;
  std::vector<std::string_view> names;
};

void push(Names& n, std::string_view p) {
  size_t i = 0;
  while (i < p.size()) {
    size_t j = i;
    while (j < p.size() && !isSeparator(p[j])) ++j;
    std::string_view name = p.substr(i, j - i);
    if (name == "..") {
      if (!n.names.empty()) n.names.pop_back();
    } else if (!name.empty() && name != ".") {
      n.names.push_back(name);
    }
    i = j + 1;
  }
}

std::string_view startOf(std::string_view p, std::string& start) {
  if (p.size() >= 2 && p[1] == ':') {
    start = std::string(p.substr(0, 2)) + "/";
    return p.substr(2);
  }
  start = p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]) ? "//" : "/";
  return p;
}

bool sameStart(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;  // a drive letter's case does not matter
  }
  return true;
}

std::string joined(const std::vector<std::string_view>& names, size_t from) {
  std::string out;
  for (size_t i = from; i < names.size(); ++i) {
    if (i > from) out += '/';
    out += names[i];
  }
  return out;
}

}  // namespace

namespace {

// Whether every name of `p` is a plain name: none empty, "." or "..".
bool plainNames(std::string_view p) {
  const char native = platform::separator();
  size_t start = 0;  // where the current name begins
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/' && p[i] != native) continue;
    const size_t length = i - start;
    if (length == 0 || (p[start] == '.' && (length == 1 || (length == 2 && p[start + 1] == '.')))) return false;
    start = i + 1;
  }
  return true;
}

// Where the names of an absolute working directory begin after its start
// ("/" or a drive); 0 when it has another start or no names.
size_t namesBegin(std::string_view cwd) {
  size_t at = 0;
  if (cwd.size() >= 2 && cwd[1] == ':') {
    at = cwd.size() > 2 && isSeparator(cwd[2]) ? 3 : 2;
  } else if (!cwd.empty() && isSeparator(cwd[0]) && !(cwd.size() >= 2 && isSeparator(cwd[1]))) {
    at = 1;
  }
  return at < cwd.size() ? at : 0;
}

}  // namespace

std::string shownPath(std::string_view path, std::string_view cwd) {
  // Most paths are the working directory, a separator and plain names: the
  // rest is what is shown, as cutting both into names would show it.
  if (size_t begin = namesBegin(cwd);
      begin != 0 && path.size() > cwd.size() + 1 && path.starts_with(cwd) && isSeparator(path[cwd.size()])) {
    const std::string_view rest = path.substr(cwd.size() + 1);
    if (plainNames(cwd.substr(begin)) && plainNames(rest)) {
      std::string out(rest);
      std::replace(out.begin(), out.end(), platform::separator(), '/');
      return validText(out);
    }
  }
  const bool absolute = isAbsolute(path);
  if (!absolute && !isAbsolute(cwd)) {
    std::string out;
    for (char c : path) out += isSeparator(c) ? '/' : c;
    return validText(out);
  }
  Names here;
  push(here, startOf(cwd, here.start));
  Names full;
  if (absolute) {
    push(full, startOf(path, full.start));
  } else {
    full = here;
    push(full, path);
  }
  bool below = isAbsolute(cwd) && sameStart(full.start, here.start) && full.names.size() >= here.names.size() &&
               std::equal(here.names.begin(), here.names.end(), full.names.begin());
  if (below) return validText(full.names.size() == here.names.size() ? "." : joined(full.names, here.names.size()));
  return validText(full.start + joined(full.names, 0));
}

}  // namespace report
