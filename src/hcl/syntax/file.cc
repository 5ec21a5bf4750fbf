#include "hcl/syntax/arena.h"

namespace hcl::syntax {

File::File() : arena(std::make_unique<Arena>()) {}
File::~File() = default;

}  // namespace hcl::syntax
