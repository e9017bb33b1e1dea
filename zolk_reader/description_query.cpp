// Queries of the current source's MUBE description, and the scratch space they share.
#include <algorithm>
#include <cstdint>

#include "zolk_reader/description_values.h"
#include "zolk_reader/mube_link.h"
#include "zolk_reader/zolk_internal.h"

namespace {

// The description reader counts elements in 16 bits.
constexpr int32_t LARGEST_WINDOW = INT16_MAX;

}  // namespace

desc_times ir_desc_times(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                         int16_t eday, int32_t esec, int32_t ens) {
  return {{byear, bday, bsec, bns}, {eyear, eday, esec, ens}};
}

int ir_read_mube(const desc_times &times, void *out, int field, int16_t index, int32_t start,
                 int16_t count) {
  return ReadMUBE(ginfo.cur_ex->data_key, times.begin.year, times.begin.day, times.begin.sec,
                  times.begin.nsec, times.end.year, times.end.day, times.end.sec, times.end.nsec,
                  out, field, index, start, count);
}

// Reads in windows of at most INT16_MAX elements. For example, n = 40000 gives windows of 32767
// and then 7233: each window moves `next` by window × width bytes and `start` by window. The first
// failing window ends the loop, and windows already read stay written into out.
int ir_read_mube_list(const desc_times &times, void *out, size_t width, int field, int16_t index,
                      int32_t start, int32_t n) {
  uint8_t *next = static_cast<uint8_t *>(out);
  while (n > 0) {
    const int32_t window = std::min(n, LARGEST_WINDOW);
    const int status = ir_read_mube(times, next, field, index, start, static_cast<int16_t>(window));
    if (status != ZOLK_SUCCESS) return status;
    next += static_cast<size_t>(window) * width;
    start += window;
    n -= window;
  }
  return ZOLK_SUCCESS;
}

// Answers 1 without reallocating when the space is already big enough. A request of 0 still gets 1
// byte, so a non-null pointer means usable space. On failure, ir_tmp_space and ir_tmp_bytes stay
// unchanged.
int ir_grow_tmp_space(size_t bytes) {
  if (ir_tmp_space != nullptr && ir_tmp_bytes >= bytes) return 1;
  void *grown = ir_realloc(ir_tmp_space, std::max<size_t>(bytes, 1));
  if (grown == nullptr) return 0;
  ir_tmp_space = grown;
  ir_tmp_bytes = std::max<size_t>(bytes, 1);
  return 1;
}

// tbl_vars is stored unsigned, so the cast restores the sign: a stored 255 reads as -1. t is not
// checked and must be below n_tbls.
int8_t ir_table_var(const EX_INFO *ex, int t) { return static_cast<int8_t>(ex->tbl_vars[t]); }

bool ir_ordinary_table(const EX_INFO *ex, int t) {
  const int8_t var = ir_table_var(ex, t);
  return ex->tbl_types[t] != TBL_TYPE_TEXT && var != TBL_VAR_RAW_MODE &&
         var != TBL_VAR_PROCESSED_MODE;
}

// A text table is neither ordinary nor a mode table. Every other table is exactly one of the two.
bool ir_mode_table(const EX_INFO *ex, int t) {
  const int8_t var = ir_table_var(ex, t);
  return ex->tbl_types[t] != TBL_TYPE_TEXT &&
         (var == TBL_VAR_RAW_MODE || var == TBL_VAR_PROCESSED_MODE);
}
