// Whether a data item's sensor holds derived (QVT) data rather than ZOLK data: the sensor's
// SOURCE flag in the source's KEBO description.
#pragma once

#include <cstdint>

#include "catalogue/db/data_key.h"

// Reads the SOURCE flag of KEBO sensor `sensor` of key's description: *flag is 1 when it
// begins with 'S' or 's' (a QVT sensor), else 0. Answers 1 or the ReadKebo status unchanged
// (*flag is then left alone).
int Z2P_get_qvt_flag(DataKey key, uint8_t *flag, int sensor);
