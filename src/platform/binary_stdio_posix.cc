#include "platform/binary_stdio.h"

namespace platform {

void binaryStdio() {}

}  // namespace platform
