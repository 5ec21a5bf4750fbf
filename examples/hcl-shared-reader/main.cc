// Reads an estate file once and decodes its server blocks, and the database
// blocks nested in them, into this program's own structs: one thread per
// server, all reading the same parsed file. Then writes a summary whose
// numbers are plain C++ integers and doubles.
#include <hcl/decode.h>
#include <hcl/parse.h>
#include <hcl/write.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Database {
  std::string name;
  int64_t sizeMb = 0;
};

struct Server {
  std::string id;
  std::string host;
  int64_t port = 1433;
  double weight = 1.0;
  std::vector<Database> databases;
};

// What a server block may hold, and a database block inside it.
hcl::decode::Schema serverSchema() {
  auto database = std::make_shared<hcl::decode::Schema>(hcl::decode::Schema{{{"size_mb", true}}, {}});
  return hcl::decode::Schema{{{"host", true}, {"port"}, {"weight"}}, {{"database", {"name"}, database}}};
}

// The value of a decoded field when there is one; its diagnostics join `diags`.
template <typename T>
std::optional<T> take(hcl::Diagnosed<hcl::decode::Field<T>> field, hcl::Diagnostics& diags) {
  diags.append(field.diags);
  return std::move(field.value.value);
}

// One server block into a Server. Runs on a thread of its own: the parsed
// file and its source are only read, which any number of threads may do.
Server decodeServer(const hcl::syntax::Block& block, const hcl::Source& src, hcl::Diagnostics& diags) {
  static const hcl::decode::Schema schema = serverSchema();
  Server server;
  server.id = block.labels[0];
  hcl::Diagnosed<hcl::decode::Content> body = hcl::decode::content(block.body, schema, src);
  diags.append(body.diags);
  using hcl::decode::Null;
  if (auto host = take(hcl::decode::text(body.value.attribute("host"), src, Null::Refused), diags)) server.host = *host;
  if (auto port = take(hcl::decode::number(body.value.attribute("port"), src), diags)) {
    if (std::optional<int64_t> whole = port->toInt64()) server.port = *whole;
  }
  if (auto weight = take(hcl::decode::number(body.value.attribute("weight"), src), diags))
    server.weight = weight->toDouble();
  for (const hcl::decode::ContentBlock& database : body.value.blocks) {
    Database d{std::string(database.block->labels[0]), 0};
    if (auto size = take(hcl::decode::number(database.body->attribute("size_mb"), src, Null::Refused), diags))
      d.sizeMb = size->toInt64().value_or(0);
    server.databases.push_back(d);
  }
  return server;
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) return std::nullopt;
  return std::move(bytes).str();
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> bytes = argc == 2 ? readFile(argv[1]) : std::nullopt;
  if (!bytes) {
    std::cerr << (argc == 2 ? std::string("cannot read ") + argv[1] : "usage: hcl_shared_reader FILE") << "\n";
    return 2;
  }

  // The parsed file takes the bytes over (no copy); the tree's names and
  // texts are views of them, valid while `parsed` lives.
  const hcl::Parsed parsed = hcl::parseConfig(std::move(*bytes), argv[1]);
  const hcl::Source& src = *parsed.file->source;
  hcl::Diagnostics diags = parsed.diags;
  const hcl::decode::Schema fileSchema{{}, {{"server", {"id"}, nullptr}}};
  hcl::Diagnosed<hcl::decode::Content> file = hcl::decode::content(parsed.file->body, fileSchema, src);
  diags.append(file.diags);

  // One thread per server block; each writes only its own slot.
  const std::vector<hcl::decode::ContentBlock>& blocks = file.value.blocks;
  std::vector<Server> servers(blocks.size());
  std::vector<hcl::Diagnostics> found(blocks.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < blocks.size(); ++i)
    threads.emplace_back([&, i] { servers[i] = decodeServer(*blocks[i].block, src, found[i]); });
  for (std::thread& t : threads) t.join();
  for (const hcl::Diagnostics& d : found) diags.append(d);
  if (diags.hasErrors()) {
    for (const hcl::Diagnostic& d : diags) std::cerr << d.text() << "\n";
    return 1;
  }

  // The summary: C++ integers and doubles are written as the numbers they are.
  hcl::write::Document doc;
  int64_t total = 0;
  double weights = 0;
  for (const Server& s : servers) {
    hcl::write::Body& block = doc.body().appendBlock("server", {s.id});
    int64_t size = 0;
    for (const Database& d : s.databases) size += d.sizeMb;
    total += size;
    weights += s.weight;
    hcl::Status st = block.setAttribute("address", s.host + ":" + std::to_string(s.port));
    if (st) st = block.setAttribute("databases", s.databases.size());
    if (st) st = block.setAttribute("size_mb", size);
    if (st) st = block.setAttribute("weight", s.weight);
    if (!st) {
      std::cerr << st.error().text() << "\n";
      return 1;
    }
    doc.body().appendBlankLine();
  }
  hcl::Status sums = doc.body().setAttribute("total_size_mb", total);
  if (sums)
    sums =
        doc.body().setAttribute("mean_weight", servers.empty() ? 0.0 : weights / static_cast<double>(servers.size()));
  if (!sums) {
    std::cerr << sums.error().text() << "\n";
    return 1;
  }
  std::cout << doc.render();
  return 0;
}
