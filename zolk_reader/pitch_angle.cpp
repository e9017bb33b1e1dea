// The pitch-angle companion source of a source.
#include <cstdlib>

#include "zolk_reader/zolk_internal.h"

// Frees the pitch-angle record. Its arrays and the companion instance it opened are released
// here too by the code that sets the companion up.
void ir_free_pa_information(EX_INFO *ex) {
  std::free(ex->pitch_info);
  ex->pitch_info = nullptr;
}
