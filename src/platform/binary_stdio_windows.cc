/*
 * Changes the C runtime descriptors of stdin and stdout, leaving stderr alone.
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "platform/binary_stdio.h"

namespace platform {

void binaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
