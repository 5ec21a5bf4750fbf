#pragma once

#include <map>
#include <string>
#include <vector>

#include "hcl/diagnostic.h"
#include "hcl/eval/attribute_schema.h"
#include "hcl/pos.h"
#include "hcl/syntax/ast.h"

namespace hcl {

struct BlockHeaderSchema {
  std::string type;
  std::vector<std::string> labelNames;
};

// What a body may hold: the attributes and block types it accepts.
struct BodySchema {
  std::vector<AttributeSchema> attributes;
  std::vector<BlockHeaderSchema> blocks;
};

// The parts of a body that its schema accepts.
struct BodyContent {
  std::map<std::string, const syntax::Attribute*> attributes;  // by name, only those the schema names
  std::vector<const syntax::Block*> blocks;                    // accepted blocks, file order
};

// Checks `body` against `schema`, adding a diagnostic for every missing
// required attribute, block with the wrong number of labels, attribute and
// block type the schema does not name, in that order. Blocks with the wrong
// number of labels are left out of the content.
BodyContent content(const syntax::Body& body, const BodySchema& schema, const Source& src, Diagnostics& diags);

}  // namespace hcl
