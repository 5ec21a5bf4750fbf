#pragma once

#include <ostream>

namespace platform {

// Standard output for a log whose lines carry SGR colour sequences. Where
// standard output is a console that shows such sequences as colours, or a
// file or a pipe, the bytes pass unchanged (with no line-end translation).
// On a Windows console that does not interpret them, they become the
// console's text colours: parameter 0 restores the colours of start-up, and
// other escape sequences are dropped. A failed write sets the stream's
// badbit. The first call decides; later calls return the same stream.
std::ostream& colourStdout();

}  // namespace platform
