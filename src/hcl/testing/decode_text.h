#pragma once

// Decoding results as text, for tests that compare whole outputs and for
// comparing the two decoding routes. Diagnostics carry their byte offsets as
// well as their positions, so that any difference in a range shows.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hcl/decode.h"

namespace hcl::test {

// "value: TEXT" (quoted), "null", "absent", then one line per diagnostic.
std::string describe(const decode::Decoded<decode::Field<std::string>>& d);
std::string describe(const decode::Decoded<decode::Field<bool>>& d);
std::string describe(const decode::Decoded<decode::Field<Number>>& d);
std::string describe(const decode::Decoded<decode::Field<std::vector<std::string>>>& d);
// The views as the owned values above, so that both read the same.
std::string describe(const decode::Decoded<decode::Field<std::string_view>>& d);
std::string describe(const decode::Decoded<decode::Field<std::span<const std::string_view>>>& d);

// The attributes and blocks taken (nested bodies indented), what was left
// over, then the diagnostics.
std::string describe(const decode::Decoded<decode::Content>& d);
std::string describe(const decode::Decoded<std::vector<const syntax::Attribute*>>& d);
// "slots: " and per slot the attribute's name and the offsets of the name,
// or "-" for an empty one; then the diagnostics.
std::string describe(const decode::Decoded<decode::AttributeSlots>& d);

std::string describe(const Diagnostics& diags);

}  // namespace hcl::test
