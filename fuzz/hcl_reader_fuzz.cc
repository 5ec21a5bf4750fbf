// The configuration reader over arbitrary bytes: the scanner alone, the whole
// decode of a server configuration file with and without the backslash
// rewrite, a lone expression evaluated with and without names to use, and a
// template on its own evaluated with names in two scopes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "c2/hcl_connections.h"
#include "c2/utils.h"
#include "check.h"
#include "hcl/eval.h"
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

// Without unknown values in the scopes and with functions that give known
// values, an evaluation without errors gives a wholly known value.
void evaluateLoneTemplate(const std::string& bytes) {
  hcl::EvalContext outer;
  outer.variables["name"] = hcl::Value::string("db01");
  outer.variables["ports"] = hcl::Value::tuple({hcl::Value::number(1433), hcl::Value::null()});
  outer.functions["pick"] = hcl::Function(
      {{"items", hcl::Type::list(hcl::Type::string())}, {"at", hcl::Type::number()}}, {"more", hcl::Type::string()},
      [](const std::vector<hcl::Value>& args) -> base::Result<hcl::Value> {
        std::optional<int64_t> at = args[1].asNumber().toInt64();
        const auto& items = args[0].asTuple();
        if (!at || *at < 0 || static_cast<uint64_t>(*at) >= items.size())
          return base::Fail(base::Error("out of range"));
        return items[static_cast<size_t>(*at)];
      },
      hcl::Type::string());
  hcl::EvalContext inner = outer.child();
  inner.variables["name"] = hcl::Value::object({{"host", hcl::Value::string("db01.corp")}});
  hcl::Diagnosed<hcl::Value> r = hcl::evaluateTemplate(bytes, "fuzz.tmpl", &inner);
  FUZZ_CHECK(r.diags.hasErrors() || r.value.isWhollyKnown(),
             "an evaluation without errors gave an unknown value: " + r.value.describe());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  scanAll(bytes);
  decodeBoth(bytes);
  decodeBoth(c2::FixSlashes(bytes));
  evaluateExpression(bytes);
  evaluateLoneTemplate(bytes);
  return 0;
}
