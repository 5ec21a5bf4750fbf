/*
 * Builds one shared record on first call; its lookups run when invoked.
 */
#include "connstr/machine.h"

#include "connstr/odbc.h"

namespace connstr {

const Machine& thisMachine() {
  static const Machine m{[] { return exeName(); }, [] { return BestDriver(); }};
  return m;
}

}  // namespace connstr
