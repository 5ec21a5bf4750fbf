/*
 * Collects attribute and block schemas in call order through chained calls, each returning the
 * builder itself, until build() hands them over as a Schema.
 */
#include <memory>
#include <utility>

#include "hcl/decode.h"

namespace hcl::decode {

SchemaBuilder& SchemaBuilder::required(std::string name) {
  attributes_.push_back(AttributeSchema{std::move(name), true});
  return *this;
}

SchemaBuilder& SchemaBuilder::optional(std::string name) {
  attributes_.push_back(AttributeSchema{std::move(name), false});
  return *this;
}

SchemaBuilder& SchemaBuilder::block(std::string type, Count count) { return block(std::move(type), {}, count); }

SchemaBuilder& SchemaBuilder::block(std::string type, Count count, const SchemaBuilder& body) {
  return block(std::move(type), {}, count, body);
}

SchemaBuilder& SchemaBuilder::block(std::string type, std::vector<std::string> labels, Count count) {
  blocks_.push_back(BlockSchema{std::move(type), std::move(labels), nullptr, count});
  return *this;
}

SchemaBuilder& SchemaBuilder::block(std::string type, std::vector<std::string> labels, Count count,
                                    const SchemaBuilder& body) {
  // The nested body is built now, so later changes to `body` do not reach this block.
  blocks_.push_back(
      BlockSchema{std::move(type), std::move(labels), std::make_shared<const Schema>(body.build()), count});
  return *this;
}

// Copies both lists, so the builder can be extended further and built again.
Schema SchemaBuilder::build() const { return Schema{attributes_, blocks_}; }

}  // namespace hcl::decode
