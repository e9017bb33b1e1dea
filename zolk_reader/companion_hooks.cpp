// The companion hooks as they stand before the companions exist: nothing to set up, position
// or fill; a release frees whatever records a source holds.
#include "zolk_reader/companion_hooks.h"

int ir_setup_companions(const request_time &, const request_time &) { return ZOLK_SUCCESS; }

void ir_release_companions(EX_INFO *ex) {
  ir_free_pa_information(ex);
  ir_free_spin_src_information(ex);
  ir_free_pot_information(ex);
}

int ir_position_companions(ZOX_DATA *) { return ZOLK_SUCCESS; }

int ir_fill_companion_values(char, char, int16_t, ZOX_DATA *) { return ZOLK_SUCCESS; }
