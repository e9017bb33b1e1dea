// The QVT flag of a sensor from its KEBO SOURCE flag.
#include "engine/qvt_flag.h"

#include "desc/kebo/kebo_read.h"

int Z2P_get_qvt_flag(DataKey key, uint8_t *flag, int sensor) {
  char source = '\0';
  const int status = ReadKebo(key, "", KDT_SENSOR, sensor, -1, KW_SOURCE, &source, sizeof source);
  if (status == KEBO_OK) *flag = source == 'S' || source == 's';
  return status;
}
