// The configuration reader over arbitrary bytes: the scanner alone, the whole
// decode of a server configuration file with and without the backslash
// rewrite, and a lone expression evaluated with and without names to use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "c2/hcl_connections.h"
#include "c2/utils.h"
#include "check.h"
#include "hcl/eval/evaluate.h"
#include "hcl/syntax/parser.h"
#include "hcl/syntax/scanner.h"

namespace {

// Every token consumes at least one byte, except the final Eof and the
// zero-width tokens that close open templates and heredocs.
void scanAll(std::string_view src) {
  hcl::syntax::Scanner scanner(src);
  const size_t bound = 2 * src.size() + 16;
  size_t tokens = 0;
  while (scanner.next().type != hcl::syntax::Tok::Eof) {
    ++tokens;
    FUZZ_CHECK(tokens <= bound, "the scanner does not move on");
  }
}

void decodeBoth(const std::string& bytes) {
  c2::Decoded d = c2::decode("fuzz.hcl", bytes);
  FUZZ_CHECK(d.file.has_value() != d.diags.hasErrors(), "a decode without a file must say why");
  const std::string report = d.diags.text();  // every range computed once
  auto viaError = c2::decodeFile("fuzz.hcl", bytes);
  FUZZ_CHECK(viaError.ok() == d.file.has_value(), "decode and decodeFile disagree");
  if (viaError.ok()) FUZZ_CHECK(*viaError == *d.file, "decode and decodeFile give different files");
  if (!viaError.ok()) FUZZ_CHECK(viaError.error().text() == report, "the error is not the report");
}

void evaluateExpression(const std::string& bytes) {
  hcl::syntax::Parsed p = hcl::syntax::parseExpression(bytes, "fuzz.expr");
  if (p.file->expr == nullptr) return;
  hcl::EvalContext ctx;
  ctx.variables["name"] = hcl::Value::string("db01");
  hcl::Function same;
  same.params = {"text"};
  same.call = [](const std::vector<hcl::Value>& args) -> base::Result<hcl::Value> { return args[0]; };
  ctx.functions["same"] = same;
  const hcl::EvalContext* contexts[] = {nullptr, &ctx};
  for (const hcl::EvalContext* c : contexts) {
    hcl::Diagnosed<hcl::Value> v = hcl::evaluate(*p.file->expr, *p.file->source, c);
    (void)v.diags.text();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  scanAll(bytes);
  decodeBoth(bytes);
  decodeBoth(c2::FixSlashes(bytes));
  evaluateExpression(bytes);
  return 0;
}
