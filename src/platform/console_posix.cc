#include <iostream>

#include "platform/console.h"

namespace platform {

std::ostream& colourStdout() { return std::cout; }

}  // namespace platform
