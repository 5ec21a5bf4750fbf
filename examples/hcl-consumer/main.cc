// Reads an estate file, checks it against a schema, evaluates its values
// with one variable and one function, and writes a summary block.
#include <hcl/eval.h>
#include <hcl/limits.h>
#include <hcl/parse.h>
#include <hcl/schema.h>
#include <hcl/write.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// upper(text): the text with ASCII letters in upper case.
base::Result<hcl::Value> upper(const std::vector<hcl::Value>& args) {
  std::string reason;
  std::optional<std::string> text = hcl::toText(args[0], reason);
  if (!text) return base::Fail(base::Error(reason));
  for (char& c : *text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return hcl::Value::string(*text);
}

// The attribute's value, or null when the body has no such attribute.
hcl::Value value(const hcl::BodyContent& content, const std::string& name, const hcl::Source& src,
                 const hcl::EvalContext& ctx, hcl::Diagnostics& diags) {
  auto it = content.attributes.find(name);
  if (it == content.attributes.end()) return hcl::Value::null();
  return hcl::evaluate(*it->second->expr, src, &ctx, diags);
}

// A conversion's failure as a diagnostic on the attribute's value.
void unsuitable(const hcl::BodyContent& content, const std::string& name, const std::string& reason,
                const hcl::Source& src, hcl::Diagnostics& diags) {
  diags.error(src.range(content.attributes.at(name)->expr->span), "Unsuitable value type",
              "Unsuitable value: " + reason);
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

  // Parse: the tree and its diagnostics.
  hcl::Parsed parsed = hcl::parseConfig(bytes.str(), argv[1]);
  const hcl::Source& src = *parsed.file->source;
  hcl::Diagnostics diags = parsed.diags;

  // Check against a schema.
  const hcl::BodySchema fileSchema{{{"name", true}, {"title", false}, {"port", false}}, {{"server", {"id"}}}};
  const hcl::BodySchema serverSchema{{{"host", true}, {"tags", false}}, {}};
  hcl::BodyContent file = hcl::content(parsed.file->body, fileSchema, src, diags);

  // Evaluate with one variable and one function.
  hcl::EvalContext ctx;
  ctx.variables["domain"] = hcl::Value::string("corp.test");
  ctx.functions["upper"] = hcl::Function{{"text"}, "", upper};

  std::string reason;
  std::optional<std::string> name = hcl::toText(value(file, "name", src, ctx, diags), reason);
  hcl::Value title = value(file, "title", src, ctx, diags);
  hcl::Value port = value(file, "port", src, ctx, diags);
  hcl::Value::Attributes hosts;
  hcl::write::StringList tags;
  for (const hcl::syntax::Block* server : file.blocks) {
    hcl::BodyContent body = hcl::content(server->body, serverSchema, src, diags);
    std::optional<std::string> host = hcl::toText(value(body, "host", src, ctx, diags), reason);
    if (host) hosts[server->labels[0]] = hcl::Value::string(*host);
    hcl::Value list = value(body, "tags", src, ctx, diags);
    if (list.isNull()) continue;
    std::optional<std::vector<std::string>> texts = hcl::toTextList(list, reason);
    if (!texts) {
      unsuitable(body, "tags", reason, src, diags);
      continue;
    }
    tags.insert(tags.end(), texts->begin(), texts->end());
  }
  if (diags.hasErrors()) {
    for (const hcl::Diagnostic& d : diags) std::cerr << d.text() << "\n";
    return 1;
  }

  // Write a block of what was read.
  hcl::write::Document doc;
  doc.body().appendComment(std::string("summary of ") + argv[1]);
  hcl::write::Body& summary = doc.body().appendBlock("summary", {*name});
  for (const auto& [attribute, v] : {std::pair{"title", title}, std::pair{"port", port},
                                     std::pair{"hosts", hcl::Value::object(hosts)}}) {
    if (base::Status s = summary.setAttribute(attribute, v); !s) {
      std::cerr << s.error().text() << "\n";
      return 1;
    }
  }
  summary.setAttribute("tags", tags);
  std::cout << doc.render();
  std::cout << "nesting limit: " << hcl::limits::kMaxNesting << "\n";
  return 0;
}
