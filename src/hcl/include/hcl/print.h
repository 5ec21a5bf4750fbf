#pragma once

// Diagnostics printed the way compilers print them, with the source line and
// a marker under the range; and reading a configuration file from disk.
//
//   hcl::Parsed p = hcl::parseFile("servers.hcl");
//   hcl::DiagnosticPrinter printer({.color = true});
//   printer.addSource(*p.file);
//   std::cerr << printer.print(p.diags);

#include "hcl/diagnostic.h"
#include "hcl/print/printer.h"
