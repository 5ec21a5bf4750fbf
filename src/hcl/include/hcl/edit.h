#pragma once

// Editing an existing HCL file without losing a byte: open its bytes, find
// a block by type and labels, set or remove an attribute, append a block,
// render. Everything outside the change stays as it was, comments included.
//
//   auto opened = hcl::edit::Document::open(bytes, "servers.hcl");
//   if (!opened.value) std::cerr << opened.diags.text() << "\n";
//   hcl::edit::BlockPath db01 = {{"server", {"db01"}}};
//   if (auto st = opened.value->setAttribute(db01, "port", hcl::Value::number(int64_t{1433})); !st) ...
//   std::string text = opened.value->render();

#include "hcl/edit/document.h"
