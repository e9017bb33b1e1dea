// The reader's allocation functions, with the one-shot failure that tests ask for.
#include <cstdlib>

#include "zolk_reader/zolk_internal.h"

namespace {

int successes_before_failure = -1;  // negative: no failure pending

bool this_allocation_fails() {
  if (successes_before_failure < 0) return false;
  if (successes_before_failure-- == 0) return true;
  return false;
}

}  // namespace

void *ir_malloc(size_t bytes) { return this_allocation_fails() ? nullptr : std::malloc(bytes); }

void *ir_calloc(size_t count, size_t size) {
  return this_allocation_fails() ? nullptr : std::calloc(count, size);
}

void *ir_realloc(void *block, size_t bytes) {
  return this_allocation_fails() ? nullptr : std::realloc(block, bytes);
}

void ir_fail_allocation_after(int successes) { successes_before_failure = successes; }
