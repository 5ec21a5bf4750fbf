// The writer against the reader: a random store is rendered as the exporter
// renders it, then read back. Without the backslash rewrite every value must
// come back exactly (the writer escapes for the native syntax); through the
// linter's reader (with the rewrite) every value the exporter's own check
// accepts must come back unchanged, and plain printable ASCII is always
// accepted.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "c2/hcl_connections.h"
#include "c2/utils.h"
#include "check.h"
#include "export/readback.h"
#include "export/servers.h"
#include "settings/connections.h"

namespace {

std::string text(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(40); }

std::vector<std::string> list(FuzzedDataProvider& in) {
  std::vector<std::string> out(in.ConsumeIntegralInRange<size_t>(0, 3));
  for (auto& s : out) s = text(in);
  return out;
}

// Printable ASCII without a double quote: the rewrite leaves every escape of
// such text intact.
bool plain(const std::string& s) {
  for (char c : s)
    if (c < 0x20 || c > 0x7e || c == '"') return false;
  return true;
}

bool allPlain(const settings::Connections& store, const hclexport::BackupMap& bumap) {
  for (const auto& [key, s] : store.SQLServers) {
    if (!plain(s.FQDN) || !plain(s.FriendlyName) || !plain(s.ServerKey)) return false;
    for (const auto& t : s.Tags)
      if (!plain(t)) return false;
  }
  for (const auto& [key, c] : store.SQLCredentials)
    if (!plain(c.Name)) return false;
  for (const auto& [key, names] : bumap)
    for (const auto& n : names)
      if (!plain(n)) return false;
  return true;
}

std::string describe(const std::string& rendered) { return "rendered:\n" + rendered; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  settings::Connections store;
  hclexport::BackupMap bumap;
  const size_t credentials = in.ConsumeIntegralInRange<size_t>(0, 2);
  for (size_t i = 0; i < credentials; ++i) {
    settings::SQLCredential c;
    c.CredentialKey.bytes[0] = static_cast<uint8_t>(i);
    c.Name = text(in);
    store.SQLCredentials[std::to_string(i)] = c;
  }
  const size_t servers = in.ConsumeIntegralInRange<size_t>(0, 4);
  for (size_t i = 0; i < servers; ++i) {
    settings::SQLServer s;
    s.FQDN = text(in);
    s.FriendlyName = text(in);
    s.ServerKey = text(in);
    s.Tags = list(in);
    if (credentials > 0 && in.ConsumeBool()) {
      settings::UUID id;
      id.bytes[0] = in.ConsumeIntegralInRange<uint8_t>(0, static_cast<uint8_t>(credentials - 1));
      s.CredentialKey = id.String();
    }
    if (in.ConsumeBool()) bumap[c2::FixSlashes(s.FQDN)] = list(in);
    store.SQLServers[std::to_string(i)] = s;
  }

  auto rendered = hclexport::renderServers(store, bumap, [](std::string_view) {});
  if (!rendered) return 0;  // an empty FQDN or server key: refused before writing
  const std::string& doc = rendered->text;

  auto exact = c2::decodeFile("out.hcl", doc);
  FUZZ_CHECK(exact.ok(), describe(doc) + (exact.ok() ? "" : exact.error().text()));
  FUZZ_CHECK(exact->Instances == rendered->want, describe(doc));

  const bool accepted = hclexport::checkServers("out.hcl", doc, rendered->want).ok();
  if (allPlain(store, bumap)) FUZZ_CHECK(accepted, describe(doc));
  if (accepted) {
    auto linted = c2::decodeFile("out.hcl", c2::FixSlashes(doc));
    FUZZ_CHECK(linted.ok(), describe(doc));
    FUZZ_CHECK(linted->Instances == rendered->want, describe(doc));
  }
  return 0;
}
