#include "c2/utils.h"

namespace c2 {

std::string FixSlashes(std::string_view in) {
  // Each run of backslashes is copied whole: an even run is already pairs of
  // escapes and stays; an odd run ends in a lone backslash, which gains the
  // one that makes it an escape.
  std::string out;
  out.reserve(in.size() + in.size() / 64);
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '\\') {
      size_t j = in.find('\\', i);
      if (j == std::string_view::npos) j = in.size();
      out.append(in.substr(i, j - i));
      i = j;
      continue;
    }
    size_t j = i;
    while (j < in.size() && in[j] == '\\') ++j;
    size_t run = j - i;
    out.append(run % 2 == 0 ? run : run + 1, '\\');
    i = j;
  }
  return out;
}

}  // namespace c2
