#pragma once

#include "log/localtime.h"

namespace probe::testing {

// The clock of the probe tests: one fixed local time, so log lines compare
// whole.
inline logging::LocalTime fixedTime() {
  logging::LocalTime t;
  t.year = 2024;
  t.month = 3;
  t.day = 7;
  t.hour = 9;
  t.minute = 5;
  t.second = 1;
  return t;
}

}  // namespace probe::testing
