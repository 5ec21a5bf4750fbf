#pragma once

namespace platform {

// Puts standard input and output in binary mode, so that bytes pass with no
// line-end translation (a no-op where there is none).
void binaryStdio();

}  // namespace platform
