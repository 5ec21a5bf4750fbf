#pragma once

// Formatting HCL native syntax: a file's bytes in the canonical layout, with
// the diagnostics of reading them beside the result. Only blanks between
// tokens change; comments, blank lines, line endings, heredocs and template
// text stay as they are. A file with syntax errors is not formatted: its
// diagnostics come back with the bytes as they were.
//
//   hcl::Formatted f = hcl::format(bytes, "servers.hcl");
//   if (f.diags.hasErrors()) std::cerr << f.diags.text() << "\n";
//   else if (f.changed) write(f.text);

#include <string>
#include <string_view>

#include "hcl/diagnostic.h"

namespace hcl {

struct Formatted {
  std::string text;      // the formatted file, or the input when it has errors
  Diagnostics diags;     // what reading the file found
  bool changed = false;  // whether text differs from the input
};

Formatted format(std::string_view bytes, std::string filename);

// The same for a file its reader alters before parsing by inserting bytes
// (server files have each lone backslash doubled): `read` is `bytes` with
// bytes inserted. The file is judged and laid out as `read`, but every token
// is written with the bytes of `bytes` it came from, so nothing inserted is
// ever written. Diagnostics point into `read`. `read` is handed over (move
// it in): a large file is then not copied again.
Formatted formatAsRead(std::string_view bytes, std::string read, std::string filename);

}  // namespace hcl
