#pragma once

// Decoding results as text, for tests that compare whole outputs and for
// comparing the two decoding routes. Diagnostics carry their byte offsets as
// well as their positions, so that any difference in a range shows.

#include <string>
#include <vector>

#include "hcl/decode.h"

namespace hcl::decodetext {

// "value: TEXT" (quoted), "null", "absent", then one line per diagnostic.
std::string describe(const decode::Decoded<decode::Field<std::string>>& d);
std::string describe(const decode::Decoded<decode::Field<bool>>& d);
std::string describe(const decode::Decoded<decode::Field<Number>>& d);
std::string describe(const decode::Decoded<decode::Field<std::vector<std::string>>>& d);

// The attributes and blocks taken (nested bodies indented), what was left
// over, then the diagnostics.
std::string describe(const decode::Decoded<decode::Content>& d);
std::string describe(const decode::Decoded<std::vector<const syntax::Attribute*>>& d);

std::string describe(const Diagnostics& diags);

}  // namespace hcl::decodetext
