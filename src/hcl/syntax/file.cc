/*
 * Builds a File by moving its text into a Source, viewing that text through bytes and starting an
 * empty arena; source must be set before bytes reads from it.
 */
#include "hcl/syntax/arena.h"

namespace hcl::syntax {

File::File(std::string bytes, std::string filename)
    : source(std::make_unique<const Source>(std::move(filename), std::move(bytes))),
      bytes(source->bytes()),
      arena(std::make_unique<Arena>()) {}
File::~File() = default;

}  // namespace hcl::syntax
