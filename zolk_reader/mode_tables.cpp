// The mode (status) records of a source with their tables.
#include <cstdlib>

#include "zolk_reader/zolk_internal.h"

// Frees the mode records. The tables a mode record holds are freed here with it by the code
// that reads them.
void ir_free_mode_tables(EX_INFO *ex) {
  std::free(ex->modes);
  ex->modes = nullptr;
}
