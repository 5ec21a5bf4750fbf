// The legacy store's decoder over arbitrary bytes. What it accepts must
// survive the file's own round trip: encoding the store and decoding that
// text again gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "settings/connections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  settings::Connections store;
  const base::Status st = settings::decode(json, store);
  if (!st.ok()) {
    FUZZ_CHECK(!st.error().text().empty(), "an empty error text");
    return 0;
  }
  const std::string text = settings::encode(store);
  settings::Connections again;
  const base::Status st2 = settings::decode(text, again);
  FUZZ_CHECK(st2.ok(), text + "\n" + (st2.ok() ? "" : st2.error().text()));
  FUZZ_CHECK(settings::encode(again) == text, text);
  return 0;
}
