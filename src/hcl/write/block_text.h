#pragma once

// Writing blocks straight into a file's text, for the exporter's files of
// many blocks. Not installed: users build a Document.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "hcl/write/document.h"

namespace hcl::write {

// A value borrowed from the caller, for writing without building a Body.
using ValueRef = std::variant<std::string_view, const StringList*, bool>;

struct AttributeRef {
  std::string_view name;
  ValueRef value;
};

// Appends a block whose body is one run of attributes with distinct names
// (none: an empty block) exactly as a Body holding the same block renders it
// at `depth`, without building the Body: for files of many blocks.
void appendBlock(std::string& out, int depth, std::string_view type, std::span<const std::string_view> labels,
                 std::span<const AttributeRef> attributes);

}  // namespace hcl::write
