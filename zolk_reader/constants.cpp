// The per-sensor constants of a source: the start-azimuth base angle, the constants delivered
// with every read and, with phi_method 1, fixed start and stop azimuths.
#include "desc/mube/mube_codes.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/units.h"
#include "zolk_reader/zolk_internal.h"

namespace {

enum : uint8_t { PHI_FIXED_AZIMUTHS = 1 };
constexpr int NO_BLOCK = -1;

static_assert(sizeof(float) == sizeof(int32_t), "constants are read as 32-bit words");

// The block a constant of this id fills, or NO_BLOCK for an id the reader does not use.
int block_of_constant(uint8_t id, uint8_t phi_method) {
  if (id >= 2 && id <= 5) return id - 2;
  if (phi_method == PHI_FIXED_AZIMUTHS && id == 9) return 4;
  if (phi_method == PHI_FIXED_AZIMUTHS && id == 10) return 5;
  return NO_BLOCK;
}

// Reads constant k's values (32-bit integers) into block and scales each by 10^scale.
int read_constant(int16_t k, float *block, size_t n, const desc_reader &read) {
  std::memset(block, 0, n * sizeof(float));
  int8_t *scales = static_cast<int8_t *>(ir_tmp_space);
  std::memset(scales, 0, n);
  const int32_t count = static_cast<int32_t>(n);
  int status = read.list(MUBE_CONST, block, sizeof(int32_t), k, 0, count);
  if (status == ZOLK_SUCCESS) status = read.list(MUBE_CONST_SCA, scales, 1, k, 0, count);
  if (status != ZOLK_SUCCESS) return status;
  for (size_t s = 0; s < n; ++s) {
    int32_t value;
    std::memcpy(&value, &block[s], sizeof value);
    block[s] = static_cast<float>(value) * ir_tento(scales[s]);
  }
  return ZOLK_SUCCESS;
}

}  // namespace

int ir_get_constants(const desc_times &times) {
  EX_INFO *ex = ginfo.cur_ex;
  const desc_reader read(times, IR_GET_CONST_RVAL);
  const size_t blocks = ex->phi_method == PHI_FIXED_AZIMUTHS ? 6 : 4;
  if (ex->n_sensors <= 0) {
    ir_replace_array(ex->consts, 0);
    return CONSTANTS_NO_MEMORY;
  }
  const size_t n = static_cast<size_t>(ex->n_sensors);
  if (!ir_replace_array(ex->consts, blocks * n)) return CONSTANTS_NO_MEMORY;
  for (size_t i = n; i < blocks * n; ++i) ex->consts[i] = -1.0f;  // block 0 stays 0.0
  if (ex->n_consts != 0 && !ir_grow_tmp_space(n)) return CONSTANTS_NO_SCRATCH;

  for (int16_t k = 0; k < ex->n_consts; ++k) {
    uint8_t id = 0;
    int status = read.value(MUBE_CONST_ID, &id, k);
    if (status != ZOLK_SUCCESS) return status;
    const int block = block_of_constant(id, ex->phi_method);
    if (block == NO_BLOCK) continue;
    status = read_constant(k, ex->consts + static_cast<size_t>(block) * n, n, read);
    if (status != ZOLK_SUCCESS) return status;
  }
  return ZOLK_SUCCESS;
}
