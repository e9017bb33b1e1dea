// The spacecraft-potential and start-of-spin companion sources of a source.
#include <cstdlib>

#include "zolk_reader/zolk_internal.h"

// Frees the potential record. Its arrays and the companion instance it opened are released
// here too by the code that sets the companion up.
void ir_free_pot_information(EX_INFO *ex) {
  std::free(ex->pot_info);
  ex->pot_info = nullptr;
}

// Frees the start-of-spin record; as for the potential record.
void ir_free_spin_src_information(EX_INFO *ex) {
  std::free(ex->spin_info);
  ex->spin_info = nullptr;
}
