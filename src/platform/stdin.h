#pragma once

namespace platform {

// Makes standard input give its bytes as they are (no line-end
// translation), for a program that reads a file from it. Call before the
// first read.
void binaryStdin();

}  // namespace platform
