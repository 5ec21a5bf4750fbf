#pragma once

// Writing HCL native syntax: a document of attributes, blocks, blank lines
// and comments, rendered in one aligned layout that the reader takes back
// as the same values.
//
//   hcl::write::Document doc;
//   hcl::write::Body& b = doc.body().appendBlock("server", {"db01"});
//   b.setAttribute("key", "db01");
//   if (auto s = b.setAttribute("port", hcl::Value::number(1433)); !s) ...
//   std::string text = doc.render();

#include "hcl/write/document.h"
#include "hcl/write/quote.h"
