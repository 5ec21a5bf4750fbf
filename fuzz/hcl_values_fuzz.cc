// The writer against the reader for every kind of value: a random value is
// set as an attribute of a nested block, the document rendered, parsed and
// the attribute evaluated. What the writer accepts must parse without a
// diagnostic and evaluate to the value with its texts normalised as the
// writer promises (normalText); only unwritable values may be refused.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "hcl/eval/evaluate.h"
#include "hcl/syntax/parser.h"
#include "hcl/write/document.h"
#include "hcl/write/quote.h"

namespace {

hcl::Value number(FuzzedDataProvider& in) {
  std::string text = in.ConsumeBool() ? "-" : "";
  text += std::to_string(in.ConsumeIntegral<uint64_t>());
  if (in.ConsumeBool()) text += "." + std::to_string(in.ConsumeIntegral<uint32_t>());
  if (in.ConsumeBool()) text += "e" + std::to_string(in.ConsumeIntegralInRange<int>(-400, 400));
  auto n = hcl::Number::parse(text);
  return n ? hcl::Value::number(*n) : hcl::Value::number(int64_t{0});
}

hcl::Value value(FuzzedDataProvider& in, int depth) {
  const int kinds = depth < 4 ? 6 : 4;
  switch (in.ConsumeIntegralInRange<int>(0, kinds - 1)) {
    case 0: return hcl::Value::null();
    case 1: return hcl::Value::boolean(in.ConsumeBool());
    case 2: return number(in);
    case 3: return hcl::Value::string(in.ConsumeRandomLengthString(24));
    case 4: {
      std::vector<hcl::Value> items(in.ConsumeIntegralInRange<size_t>(0, 3));
      for (auto& item : items) item = value(in, depth + 1);
      return hcl::Value::tuple(std::move(items));
    }
    default: {
      hcl::Value::Attributes attrs;
      const size_t n = in.ConsumeIntegralInRange<size_t>(0, 3);
      for (size_t i = 0; i < n; ++i) attrs[in.ConsumeRandomLengthString(12)] = value(in, depth + 1);
      return hcl::Value::object(std::move(attrs));
    }
  }
}

// `v` as the reader gives it back: texts and keys normalised.
hcl::Value normalised(const hcl::Value& v) {
  switch (v.kind()) {
    case hcl::Value::Kind::String: return hcl::Value::string(hcl::write::normalText(v.asString()));
    case hcl::Value::Kind::Tuple: {
      std::vector<hcl::Value> items;
      for (const auto& item : v.asTuple()) items.push_back(normalised(item));
      return hcl::Value::tuple(std::move(items));
    }
    case hcl::Value::Kind::Object: {
      hcl::Value::Attributes attrs;
      for (const auto& [key, item] : v.asObject()) attrs[hcl::write::normalText(key)] = normalised(item);
      return hcl::Value::object(std::move(attrs));
    }
    default: return v;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const hcl::Value want = value(in, 0);
  hcl::write::Document doc;
  hcl::write::Body& inner = doc.body().appendBlock("outer", {"label"}).appendBlock("inner");
  FUZZ_CHECK(inner.setAttribute("before", "x").ok(), "a plain text attribute was refused");
  if (!inner.setAttribute("v", want).ok()) return 0;  // keys that normalise alike
  const std::string text = doc.render();

  hcl::syntax::Parsed p = hcl::syntax::parseConfig(text, "values.hcl");
  FUZZ_CHECK(p.diags.empty(), text + p.diags.text());
  const auto& outer = p.file->body.blocks;
  FUZZ_CHECK(outer.size() == 1 && outer[0]->body.blocks.size() == 1, text);
  const auto& attrs = outer[0]->body.blocks[0]->body.attributes;
  FUZZ_CHECK(attrs.size() == 2 && attrs[1]->name == "v", text);
  const hcl::Diagnosed<hcl::Value> read = hcl::evaluate(*attrs[1]->expr, *p.file->source);
  FUZZ_CHECK(read.diags.empty(), text + read.diags.text());
  const hcl::Value& got = read.value;
  const hcl::Value expected = normalised(want);
  FUZZ_CHECK(got.equals(expected) == std::optional<bool>(true),
             text + "read back: " + got.describe() + "\nexpected: " + expected.describe());
  return 0;
}
