// The caller's sensor records (ZOX_DATA): creation, registration, validity and release.
// The reader owns every record it hands out and frees them all at the end of the conversion.
#include <cstdlib>

#include "zolk_reader/zolk_internal.h"

namespace {

// The list of records grows by this many entries at a time.
constexpr int32_t ZOX_LIST_STEP = 25;

template <typename T>
void free_array(T *&array) {
  std::free(array);
  array = nullptr;
}

}  // namespace

int create_zox_data_structure(ZOX_DATA **out) {
  if (ginfo.zox_list == nullptr) {
    ginfo.zox_list = static_cast<ZOX_DATA **>(ir_malloc(ZOX_LIST_STEP * sizeof(ZOX_DATA *)));
    if (ginfo.zox_list == nullptr) return CREATE_ZOX_NO_LIST;
  } else if (ginfo.zox_count != 0 && ginfo.zox_count % ZOX_LIST_STEP == 0) {
    const size_t entries = static_cast<size_t>(ginfo.zox_count) + ZOX_LIST_STEP;
    ZOX_DATA **list =
        static_cast<ZOX_DATA **>(ir_realloc(ginfo.zox_list, entries * sizeof(ZOX_DATA *)));
    if (list == nullptr) return CREATE_ZOX_NO_EXPANSION;
    ginfo.zox_list = list;
  }
  ZOX_DATA *record = static_cast<ZOX_DATA *>(ir_malloc(sizeof(ZOX_DATA)));
  if (record == nullptr) return CREATE_ZOX_NO_MEMORY;
  *record = ZOX_DATA{};
  ginfo.zox_list[ginfo.zox_count++] = record;
  *out = record;
  return ZOLK_SUCCESS;
}

int valid_zox_data_structure(const ZOX_DATA *p) {
  for (int32_t i = 0; i < ginfo.zox_count; ++i) {
    if (ginfo.zox_list[i] == p) return 1;
  }
  return 0;
}

void ir_free_zox_data_ptr(ZOX_DATA *p) {
  if (!valid_zox_data_structure(p)) return;
  free_array(p->cal_data);
  free_array(p->data);
  free_array(p->hdr_vals);
  free_array(p->hdr_bytes);
  free_array(p->start_az);  // the block holds stop_az too
  p->stop_az = nullptr;
  free_array(p->pitch);
  free_array(p->potential);
  free_array(p->cal_counts);
  if (p->pitch_work != nullptr) {
    std::free(p->pitch_work->samples);
    free_array(p->pitch_work);
  }
  p->cal_data_cap = p->data_cap = p->hdr_vals_cap = p->hdr_bytes_cap = 0;
  p->angle_cap = p->pitch_cap = p->potential_cap = p->cal_counts_cap = 0;
  p->layout_serial = 0;
}

void ir_free_all_zox_data() {
  for (int32_t i = 0; i < ginfo.zox_count; ++i) {
    ir_free_zox_data_ptr(ginfo.zox_list[i]);
    std::free(ginfo.zox_list[i]);
  }
  free_array(ginfo.zox_list);
  ginfo.zox_count = 0;
}
