#include "report/text.h"

#include <vector>

#include "base/unicode.h"
#include "platform/fs.h"

namespace report {

namespace {

bool isSeparator(char c) { return c == '/' || c == platform::separator(); }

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

std::string rootName(std::string_view root, std::string_view cwd) {
  std::vector<std::string_view> names;
  auto push = [&](std::string_view p) {
    size_t i = 0;
    while (i < p.size()) {
      size_t j = i;
      while (j < p.size() && !isSeparator(p[j])) ++j;
      std::string_view name = p.substr(i, j - i);
      if (name == "..") {
        if (!names.empty()) names.pop_back();
      } else if (!name.empty() && name != ".") {
        names.push_back(name);
      }
      i = j + 1;
    }
  };
  if (!isAbsolute(root)) push(cwd);
  push(root);
  if (names.empty() || (names.size() == 1 && names[0].size() == 2 && names[0][1] == ':')) return "";
  return std::string(names.back());
}

std::string relativePath(std::string_view root, std::string_view name, std::string_view path) {
  std::string_view rest = path;
  if (rest.substr(0, root.size()) == root) rest.remove_prefix(root.size());
  while (!rest.empty() && isSeparator(rest[0])) rest.remove_prefix(1);
  std::string out(name);
  if (!out.empty() && !rest.empty()) out += '/';
  for (char c : rest) out += isSeparator(c) ? '/' : c;
  return validText(out);
}

}  // namespace report
