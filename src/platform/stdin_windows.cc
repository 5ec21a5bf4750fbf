/*
 * Sets stdin's descriptor to binary, so Ctrl+Z does not end input.
 */
#include "platform/stdin.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace platform {

void binaryStdin() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace platform
