// The engine's row arrays on the reader's records: growing them, their unit conversions, the
// main source and its mode companion, sizing their reader records, counting table rows, and
// freeing them with the reader's memory at the end of a conversion.
#include "engine/tab_data.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/engine_error.h"
#include "engine/job.h"
#include "zolk_reader/zolk.h"

// Row arrays grow with realloc.
static_assert(std::is_trivially_copyable<tab_data>::value, "tab_data must stay a plain record");

namespace {

struct RowKindLabel {
  int kind;
  const char *label;
};

const RowKindLabel kRowKindLabels[] = {
    {ROW_SENSOR, "SENSOR"},           {ROW_SCAN, "SCAN"},
    {ROW_CALIBRATION, "CALIBRATION"}, {ROW_MODE_DATA, "MODE DATA"},
    {ROW_PITCH_ANGLE, "PITCH ANGLE"}, {ROW_START_AZ, "START AZ"},
    {ROW_STOP_AZ, "STOP AZ"},
};

// The rows ex's array holds, whatever tab_data_count says.
int32_t AllocatedRows(const EX_INFO *ex) {
  // The row count lives in the first row, so an array without a block has 0 rows.
  return ex->tab_data_alloc ? ex->tab_data_alloc[0].allocated_rows : 0;
}

// Frees what one row owns.
void FreeRow(tab_data *row) {
  // values points into last_values, so only last_values is freed and values is just cleared.
  std::free(row->last_values);
  row->last_values = nullptr;
  row->values = nullptr;
  row->value_capacity = 0;
  Z2P_free_units_structure(&row->data_conv);
  Z2P_free_units_structure(&row->qual_conv);
}

// Frees ex's rows and its array.
void FreeRows(EX_INFO *ex) {
  // Walks the appended rows, not tab_data_count, which the reader may overwrite.
  const int32_t allocated = AllocatedRows(ex);
  for (int32_t i = 0; i < allocated; ++i) FreeRow(&ex->tab_data_alloc[i]);
  std::free(ex->tab_data_alloc);
  ex->tab_data_alloc = nullptr;
  ex->tab_data_list = nullptr;
  ex->tab_data_count = 0;
}

// Sizes the reader records of ex's rows for the source (key, extension, version).
int CheckRows(const EX_INFO *ex, uint32_t key, const char *extension, int16_t version) {
  // Returns the first failing status; rows behind it stay unchecked.
  const int32_t rows = tab_data_rows(ex);
  for (int32_t i = 0; i < rows; ++i) {
    const int status = ir_check_zox_data_memory(key, extension, version, ex->tab_data_list[i].zox);
    if (status != ZOLK_SUCCESS) return status;
  }
  return ZOLK_SUCCESS;
}

}  // namespace

tab_data *tab_data_append(EX_INFO *ex) {
  const int32_t rows = AllocatedRows(ex);
  // Grows by exactly one row. With no array yet, realloc of null allocates the first block.
  void *grown =
      std::realloc(ex->tab_data_alloc, (static_cast<size_t>(rows) + 1) * sizeof(tab_data));
  // A failed realloc leaves the old block and all counts as they were.
  if (!grown) return nullptr;
  // Both pointers take the new address, because realloc may move the block.
  ex->tab_data_alloc = ex->tab_data_list = static_cast<tab_data *>(grown);
  tab_data *row = &ex->tab_data_alloc[rows];
  std::memset(row, 0, sizeof *row);
  row->quality = ZOLK_FILL_VALUE;
  ex->tab_data_count = rows + 1;
  // Rewritten on every append, because the memset zeroes the new row's own field. After the third
  // append, row 0 holds 3.
  ex->tab_data_alloc[0].allocated_rows = rows + 1;
  return row;
}

int32_t tab_data_rows(const EX_INFO *ex) {
  if (ex->tab_data_count <= 0) return 0;
  const int32_t allocated = AllocatedRows(ex);
  // Example: file_pos leaves 7 in tab_data_count while 4 rows exist, so this answers 4.
  return ex->tab_data_count < allocated ? ex->tab_data_count : allocated;
}

const char *Z2P_row_kind_label(int kind) {
  for (const RowKindLabel &entry : kRowKindLabels)
    if (entry.kind == kind) return entry.label;
  return nullptr;
}

int Z2P_set_units_structure(conv_unit_info *conv, uint8_t count, const char *tables,
                            const int32_t *operators) {
  Z2P_free_units_structure(conv);
  // Count 0 leaves conv cleared by the call above.
  if (count == 0) return 1;
  // Operators come first at the block start, then the table bytes. Count 3 gives 15 bytes, with
  // tables starting at byte 12.
  void *block = std::malloc(count * (sizeof(int32_t) + sizeof(int8_t)));
  if (!block) return Z2P_NO_CONVERSION_MEMORY;
  conv->block = block;
  conv->operators = static_cast<int32_t *>(block);
  conv->tables = reinterpret_cast<int8_t *>(conv->operators + count);
  std::memcpy(conv->operators, operators, count * sizeof(int32_t));
  std::memcpy(conv->tables, tables, count);
  conv->count = count;
  return 1;
}

void Z2P_free_units_structure(conv_unit_info *conv) {
  std::free(conv->block);
  *conv = conv_unit_info{};
}

EX_INFO *Z2P_main_source(ZOLKtoPDSdata *job) {
  const ZolkSource *source = job->getZolkData();
  const int status = ir_locate_ex(source->key, source->extension.c_str(),
                                  static_cast<int16_t>(job->getVersion()), 0);
  // A successful locate leaves the record in ginfo.cur_ex, which becomes the current source.
  return status == ZOLK_SUCCESS ? ginfo.cur_ex : nullptr;
}

EX_INFO *Z2P_mode_companion(ZOLKtoPDSdata *job) {
  const EX_INFO *main = Z2P_main_source(job);
  if (!main || main->mode_version == main->version) return nullptr;
  const ZolkSource *source = job->getZolkData();
  if (ir_locate_ex(source->key, source->extension.c_str(), main->mode_version, 0) == ZOLK_SUCCESS)
    return ginfo.cur_ex;
  // A failed locate makes the main source current again, so callers find it current either way.
  Z2P_main_source(job);
  return nullptr;
}

void Z2P_check_memory(ZOLKtoPDSdata *job) {
  const ZolkSource *source = job->getZolkData();
  const char *extension = source->extension.c_str();
  const EX_INFO *main = Z2P_main_source(job);
  int status = main ? CheckRows(main, source->key, extension, main->version)
                    : static_cast<int>(CHECK_MEMORY_NEVER_OPENED);
  if (status == ZOLK_SUCCESS) {
    if (const EX_INFO *companion = Z2P_mode_companion(job))
      status = CheckRows(companion, source->key, extension, companion->version);
    // Makes the main source current again after the companion was checked.
    Z2P_main_source(job);
  }
  if (status != ZOLK_SUCCESS) job->processErrorCode(status, 1);
}

long Z2P_ZOLK_count_data_rows(ZOLKtoPDSdata *job, int passes) {
  const EX_INFO *main = Z2P_main_source(job);
  if (!main) return 0;
  long rows = static_cast<long>(passes) * tab_data_rows(main);
  if (const EX_INFO *companion = Z2P_mode_companion(job)) {
    const int32_t modeRows = tab_data_rows(companion);
    // Example: 10 passes with 4 main rows gives 40; a companion of 2 rows whose first row has
    // mode_rows 3 adds 6, for 46.
    if (modeRows > 0) rows += static_cast<long>(modeRows) * companion->tab_data_list[0].mode_rows;
    Z2P_main_source(job);
  }
  return rows;
}

void ZOLKtoPDSdata::free_process_memory() {
  // Rows are freed on every reader record before the reader frees the records themselves.
  for (int32_t i = 0; i < ginfo.n_ex; ++i) FreeRows(ginfo.ex_list[i]);
  free_experiment_info();
}

int ZOLKtoPDSdata::ResetDataList() {
  // With all sensors selected, keeps only the first item; always answers 1.
  if (allSensors_ && dataList_.size() > 1) dataList_.resize(1);
  return 1;
}
