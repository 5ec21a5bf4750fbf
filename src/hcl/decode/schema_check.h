#pragma once

// The check of one body against its schema, and the schema's name lookups,
// shared by every way of decoding a body.

#include <string_view>
#include <vector>

#include "hcl/decode.h"

namespace hcl::decode {

// The attribute called `name` in `schema`, or null.
const AttributeSchema* attributeSchema(const Schema& schema, std::string_view name);

// The block type `type` in `schema`, or null.
const BlockSchema* blockSchema(const Schema& schema, std::string_view type);

// Checks `body` against `schema` (not its block counts), adding a diagnostic
// for every missing required attribute, block with the wrong number of
// labels, attribute and block type the schema does not name, in that order.
// Returns the blocks of a type the schema names with the right number of
// labels, in file order.
std::vector<const syntax::Block*> checkBody(const syntax::Body& body, const Schema& schema, const Source& src,
                                            Diagnostics& diags);

}  // namespace hcl::decode
