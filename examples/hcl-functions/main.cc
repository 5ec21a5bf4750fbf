// Reads a file of attributes, evaluates each with the standard functions and
// one function of its own, and prints the values; on a mistake, prints the
// diagnostics with the source line and a marker under the range.
#include <hcl/eval.h>
#include <hcl/functions.h>
#include <hcl/parse.h>
#include <hcl/print.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: hcl_functions FILE\n";
    return 2;
  }
  hcl::Parsed parsed = hcl::parseFile(argv[1]);
  hcl::DiagnosticPrinter printer;
  printer.addSource(*parsed.file);
  hcl::Diagnostics diags = parsed.diags;

  hcl::EvalContext ctx;
  ctx.functions = hcl::functions::standard();
  ctx.functions["port_after"] = hcl::makeFunction([](uint16_t port) { return port + 1; }, {"port"});
  ctx.variables["env"] = hcl::Value::string("prod");

  for (const hcl::syntax::Attribute* a : parsed.file->body.attributes) {
    hcl::Diagnosed<hcl::Value> v = hcl::evaluate(*a->expr, *parsed.file->source, &ctx);
    diags.append(v.diags);
    if (!v.diags.hasErrors()) std::cout << a->name << " = " << v.value.describe() << "\n";
  }
  std::cerr << printer.print(diags);
  return diags.hasErrors() ? 1 : 0;
}
