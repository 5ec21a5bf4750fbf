#include "platform/stdin.h"

namespace platform {

// POSIX reads every stream as bytes already.
void binaryStdin() {}

}  // namespace platform
