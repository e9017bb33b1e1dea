// The promotion library's precondition check.
#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the process, naming the condition on standard error, when a precondition the callers
// rely on does not hold.
inline void PromoteRequire(bool condition, const char *text) {
  if (!condition) {
    std::fprintf(stderr, "Promote: assertion failed: %s\n", text);
    std::abort();
  }
}
