// Reads an estate file, decodes it against a schema, evaluates its values
// with a variable and a function (and, in each server block, the server's id
// in a scope of its own), writes a summary block and a template's text.
#include <hcl/decode.h>
#include <hcl/eval.h>
#include <hcl/limits.h>
#include <hcl/parse.h>
#include <hcl/write.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// upper(text): the text with ASCII letters in upper case. The argument
// arrives converted to its parameter's type: a known string.
hcl::Result<hcl::Value> upper(const std::vector<hcl::Value>& args) {
  std::string text = args[0].asString();
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return hcl::Value::string(text);
}

// The attribute's value, or null when the body has no such attribute.
hcl::Value value(const hcl::decode::Content& content, const std::string& name, const hcl::Source& src,
                 const hcl::EvalContext& ctx, hcl::Diagnostics& diags) {
  const hcl::syntax::Attribute* a = content.attribute(name);
  if (a == nullptr) return hcl::Value::null();
  hcl::Diagnosed<hcl::Value> v = hcl::evaluate(*a->expr, src, &ctx);
  diags.append(v.diags);
  return std::move(v.value);
}

// A decoded field's value; its diagnostics join the others.
template <typename T>
std::optional<T> take(hcl::Diagnosed<hcl::decode::Field<T>> field, hcl::Diagnostics& diags) {
  diags.append(field.diags);
  return std::move(field.value.value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: hcl_consumer FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }

  // Parse: the tree and its diagnostics. The parsed file owns its bytes; the
  // tree's names and texts are views of them, valid while `parsed` lives.
  hcl::Parsed parsed = hcl::parseConfig(std::move(bytes).str(), argv[1]);
  const hcl::Source& src = *parsed.file->source;
  hcl::Diagnostics diags = parsed.diags;

  // Check against a schema, the server blocks' bodies too.
  auto serverSchema = std::make_shared<hcl::decode::Schema>(hcl::decode::Schema{{{"host", true}, {"tags"}}, {}});
  const hcl::decode::Schema fileSchema{{{"name", true}, {"title"}, {"port"}}, {{"server", {"id"}, serverSchema}}};
  hcl::Diagnosed<hcl::decode::Content> file = hcl::decode::content(parsed.file->body, fileSchema, src);
  diags.append(file.diags);

  // Decode and evaluate with one variable and one function of a string.
  hcl::EvalContext ctx;
  ctx.variables["domain"] = hcl::Value::string("corp.test");
  ctx.functions["upper"] = hcl::Function{{{"text", hcl::Type::string()}}, {}, upper, hcl::Type::string()};

  using hcl::decode::Null;
  std::optional<std::string> name =
      take(hcl::decode::text(file.value.attribute("name"), src, Null::Refused, &ctx), diags);
  hcl::Value title = value(file.value, "title", src, ctx, diags);
  hcl::Value port = value(file.value, "port", src, ctx, diags);
  hcl::Value::Attributes hosts;
  hcl::write::StringList tags;
  for (const hcl::decode::ContentBlock& server : file.value.blocks) {
    const hcl::decode::Content& body = *server.body;
    const std::string id(server.block->labels[0]);
    hcl::EvalContext scope = ctx.child();  // sees domain and upper, adds id
    scope.variables["id"] = hcl::Value::string(id);
    std::optional<std::string> host =
        take(hcl::decode::text(body.attribute("host"), src, Null::Refused, &scope), diags);
    if (host) hosts[id] = hcl::Value::string(*host);
    std::optional<std::vector<std::string>> texts =
        take(hcl::decode::texts(body.attribute("tags"), src, Null::Absent, &scope), diags);
    if (texts) tags.insert(tags.end(), texts->begin(), texts->end());
  }
  if (diags.hasErrors()) {
    for (const hcl::Diagnostic& d : diags) std::cerr << d.text() << "\n";
    return 1;
  }

  // Write a block of what was read.
  hcl::write::Document doc;
  doc.body().appendComment(std::string("summary of ") + argv[1]);
  hcl::write::Body& summary = doc.body().appendBlock("summary", {*name});
  for (const auto& [attribute, v] :
       {std::pair{"title", title}, std::pair{"port", port}, std::pair{"hosts", hcl::Value::object(hosts)}}) {
    if (hcl::Status s = summary.setAttribute(attribute, v); !s) {
      std::cerr << s.error().text() << "\n";
      return 1;
    }
  }
  // Plain C++ values are written as what they are: a size_t as its number.
  hcl::Status s = summary.setAttribute("tags", tags);
  if (s) s = summary.setAttribute("servers", file.value.blocks.size());
  if (!s) {
    std::cerr << s.error().text() << "\n";
    return 1;
  }
  std::cout << doc.render();
  std::cout << "nesting limit: " << hcl::limits::kMaxNesting << "\n";

  // A template on its own, over what was read.
  hcl::EvalContext listing = ctx.child();
  listing.variables["hosts"] = hcl::Value::object(hosts);
  hcl::Diagnosed<hcl::Value> lines =
      hcl::evaluateTemplate("%{ for id, host in hosts ~}\n${upper(id)} at ${host}\n%{ endfor }", "listing", &listing);
  hcl::Result<std::string> text = hcl::toText(lines.value);
  if (lines.diags.hasErrors() || !text) {
    std::cerr << (lines.diags.hasErrors() ? lines.diags.text() : text.error().message()) << "\n";
    return 1;
  }
  std::cout << *text;
  return 0;
}
