// Reads services into plain structs described once: nested blocks with
// limits, a range-checked port, values from the standard functions; prints
// them back as HCL, or the mistakes with the source line under them. Reads
// the file named on the command line, or services.hcl.
#include <hcl/bind.h>
#include <hcl/functions.h>
#include <hcl/parse.h>
#include <hcl/print.h>

#include <iostream>

// One line per struct, as one reads a description.
// clang-format off
struct Listen { std::string address = "0.0.0.0"; uint16_t port = 0; };
struct Backend { std::string name; std::vector<std::string> hosts; std::optional<double> weight; };
struct Service { int workers = 1; Listen listen; std::optional<std::string> tls; std::vector<Backend> backends; };
struct Config { std::map<std::string, Service> services; };

template <> struct hcl::bind::Fields<Listen> {
  static constexpr auto list = fields(field("address", &Listen::address).optional(), field("port", &Listen::port));
};
template <> struct hcl::bind::Fields<Backend> {
  static constexpr auto list =
      fields(label("name", &Backend::name), field("hosts", &Backend::hosts), field("weight", &Backend::weight));
};
template <> struct hcl::bind::Fields<Service> {
  static constexpr auto list =
      fields(field("workers", &Service::workers).optional(), field("tls", &Service::tls),
             block("listen", &Service::listen), block("backend", &Service::backends).min(1).max(4));
};
template <> struct hcl::bind::Fields<Config> {
  static constexpr auto list = fields(block("service", &Config::services).min(1));
};
// clang-format on

int main(int argc, char** argv) {
  hcl::Parsed parsed = hcl::parseFile(argc > 1 ? argv[1] : "services.hcl");
  hcl::EvalContext ctx;
  ctx.functions = hcl::functions::standard();
  hcl::Diagnosed<Config> config = hcl::bind::decode<Config>(*parsed.file, &ctx);
  hcl::Diagnostics diags = parsed.diags.hasErrors() ? parsed.diags : config.diags;
  hcl::DiagnosticPrinter printer;
  printer.addSource(*parsed.file);
  std::cerr << printer.print(diags);
  if (diags.hasErrors()) return 1;
  hcl::write::Document doc;  // what was read, written back in one layout
  hcl::Status written = hcl::bind::write(config.value, doc.body());
  std::cout << (written ? doc.render() : written.error().text() + "\n");
  return written ? 0 : 1;
}
