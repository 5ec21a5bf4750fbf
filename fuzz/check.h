#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A property a fuzz target holds its subject to. A broken property prints
// what was expected beside what came out, then aborts, so libFuzzer keeps
// the input as a crash.
#define FUZZ_CHECK(cond, ...)                                                            \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "property broken at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
      fuzzcheck::explain(__VA_ARGS__);                                                   \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace fuzzcheck {

inline void explain() {}
inline void explain(const std::string& what) { std::fprintf(stderr, "%s\n", what.c_str()); }

}  // namespace fuzzcheck
