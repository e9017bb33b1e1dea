// The sensor combinations of a source with their tables and critical actions.
#include <cstdlib>

#include "zolk_reader/zolk_internal.h"

// Frees the combination records and the per-sensor combination numbers. The tables and
// critical actions a combination holds are freed here with it by the code that builds them.
void ir_free_sensor_tables(EX_INFO *ex) {
  std::free(ex->combos);
  ex->combos = nullptr;
  ex->n_combos = 0;
  std::free(ex->combo_of);
  ex->combo_of = nullptr;
}
