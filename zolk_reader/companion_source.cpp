// The companion records shared by the pitch-angle and potential sources, and what every
// companion needs: keeping the primary current around work on a companion, the version of a
// companion instance, and its release.
#include "zolk_reader/companions.h"

// With no current source the triple stays key 0, an all-zero extension and version 0, and restore
// hands exactly that to ir_locate_ex.
ir_current_source_keeper::ir_current_source_keeper() : key_(0), exten_{}, version_(0) {
  const EX_INFO *ex = ginfo.cur_ex;
  if (ex == nullptr) return;
  key_ = ex->data_key;
  // The extension is copied as its three raw bytes, not as a string, so it need not be terminated.
  std::memcpy(exten_, ex->exten, sizeof exten_);
  version_ = ex->version;
}

// Restoring in the destructor brings the kept source back on every way out of the scope, early
// returns included.
ir_current_source_keeper::~ir_current_source_keeper() { restore(); }

// The status of ir_locate_ex is not looked at: restoring cannot report failure.
void ir_current_source_keeper::restore() const { ir_locate_ex(key_, exten_, version_, 0); }

int ir_locate_companion(const COMPANION_SOURCE &src) {
  return ir_locate_ex(src.data_key, src.exten, src.version, 0);
}

bool ir_companion_positioned(const COMPANION_SOURCE &src) {
  // The keeper makes the primary current again after the companion has been located, whether or
  // not that succeeded.
  const ir_current_source_keeper current;
  // cur_ex is read only after a successful locate, so positioned is the companion's flag and not
  // the primary's.
  return ir_locate_companion(src) == ZOLK_SUCCESS && ginfo.cur_ex->positioned;
}

void ir_companion_init(COMPANION_SOURCE *src, const EX_INFO *primary, const request_time &end,
                       uint8_t n_components, uint8_t mode_role) {
  *src = COMPANION_SOURCE{};
  std::memcpy(src->exten, primary->exten, sizeof src->exten);
  src->requested_end = end;
  src->mode_role = mode_role;
  src->n_components = n_components;
  src->times_needed = 1;
  // Every component starts out needing a record, so the first sample of a read always fetches one.
  for (COMPANION_COMPONENT &component : src->comp) component.need_record = 1;
}

void ir_companion_release(COMPANION_SOURCE *src) {
  std::free(src->smp_begin);
  std::free(src->smp_end);
  std::free(src->tbls);
  std::free(src->opers);
  // Clearing the pointers and counts lets a second release, or a later reserve, start from an
  // empty source.
  src->smp_begin = src->smp_end = nullptr;
  src->tbls = nullptr;
  src->opers = nullptr;
  src->num_tbls = 0;
  src->capacity = 0;
}

bool ir_companion_reserve(COMPANION_SOURCE *src, int32_t n) {
  // Capacity never shrinks; asking for less than is held is a success that changes nothing.
  if (n <= src->capacity) return true;
  const size_t old_n = static_cast<size_t>(src->capacity), new_n = static_cast<size_t>(n);
  const record_time none{};
  // When the second growth fails, smp_begin is already larger but capacity keeps the old value, so
  // a later reserve grows both from the old count again.
  if (!ir_grow_array(src->smp_begin, old_n, new_n, none)) return false;
  if (!ir_grow_array(src->smp_end, old_n, new_n, none)) return false;
  src->capacity = n;
  return true;
}

int32_t ir_companion_samples(const EX_INFO *primary) {
  // With smp_id 2 and max_packing 16 the answer is 16; a swp_len of 0 or less still gives room for
  // 1 sample.
  const int32_t samples = primary->smp_id == 2 ? primary->max_packing : primary->swp_len;
  return samples > 0 ? samples : 1;
}

int16_t ir_companion_version(int16_t *kept) {
  // While the primary is being reset the kept version is reused, so the re-opened companion keeps
  // its instance.
  if (!ir_inside_reset_exp) get_version_number(kept);
  return *kept;
}

void ir_companion_mark_positioned(uint32_t key, const char *exten, int16_t version, uint8_t role) {
  // Key 0 stands for no companion instance, and nothing is marked.
  if (key == 0 || ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS) return;
  EX_INFO *companion = ginfo.cur_ex;
  companion->positioned = 1;
  companion->mode_version = companion->version;
  companion->mode_role = role;
}

void ir_companion_close(uint32_t key, const char *exten, int16_t version, const EX_INFO *primary) {
  // The primary's triple is copied first, because locating the companion changes the current
  // source.
  const uint32_t primary_key = primary->data_key;
  char primary_exten[3];
  std::memcpy(primary_exten, primary->exten, sizeof primary_exten);
  const int16_t primary_version = primary->version;

  if (key != 0 && ir_locate_ex(key, exten, version, 0) == ZOLK_SUCCESS) {
    EX_INFO *companion = ginfo.cur_ex;
    companion->los_flag = 1;
    ir_free_ex_structure(companion);
  }
  // The primary is made current again whether or not the companion was found.
  ir_locate_ex(primary_key, primary_exten, primary_version, 0);
}

// The negated range test also catches NaN, since every comparison with NaN is false; 3e38 itself
// is not missing, 4e38 is.
bool ir_missing_value(double value) { return !(value >= -3e38 && value <= 3e38); }
