// Reading a companion source in step with its primary: each companion record is handed to the
// pitch-angle or potential record's processor until the primary's sample is covered, its
// values are converted to units, and a loss of signal or a file end in the companion is
// skipped by re-opening it just after the record in use.
#include <algorithm>
#include <vector>

#include "zolk_reader/companion_averaging.h"

namespace {

bool is_gap(int status) { return status == ZOLK_LOS || status == ZOLK_NEXT_FILE; }

// Reads the companion's next sample into every component's record, advancing after the last
// one; the later records take the first one's times, which become the times in use. Answers
// the last read's status or a failure; *nothing_read is set when a loss of signal or a file
// end came before any value.
int read_records(COMPANION_SOURCE *src, bool *nothing_read) {
  *nothing_read = false;
  const int last = src->n_components - 1;
  int status = ZOLK_SUCCESS;
  for (int c = 0; c <= last; ++c) {
    ZOX_DATA *record = src->comp[c].record;
    status = read_drec(src->data_key, src->exten, src->version, record, src->comp[c].sensor,
                       char(c == last), 0);
    if (status < 0 || status == ZOLK_NO_DATA_YET) return status;
    if (is_gap(status) && !record->filled) {
      *nothing_read = true;
      return status;
    }
    if (c == 0) {
      src->rec_begin = record->smp_begin;
      src->rec_end = record->smp_end;
      src->record_kept = 1;
    } else {
      record->smp_begin = src->rec_begin;
      record->smp_end = src->rec_end;
    }
    if (record->hdr_change) {
      // The records read next, of the same sensor set, must fit the new header too.
      for (int k = 0; k <= last; ++k) {
        const int sized =
            ir_check_zox_data_memory(src->data_key, src->exten, src->version, src->comp[k].record);
        if (sized != ZOLK_SUCCESS) return sized;
      }
    }
  }
  return status;
}

// The gap status a read loop ends with when re-opening cannot get past a gap.
int gap_end(int read_status) { return read_status == ZOLK_LOS ? POS_LOS : POS_NEXT_FILE; }

// Re-opens the companion just after the record in use and positions it there, past a loss of
// signal or the end of its file. *reopened is the time re-opened at. Answers 1 or the failing
// step's status.
int skip_gap(COMPANION_SOURCE *src, ir_instant *reopened) {
  const record_time &last = src->record_kept ? src->rec_end : src->comp[0].record->smp_end;
  const ir_instant after = ir_make_instant(last.year, last.day, int64_t(last.msec) + 1, last.nsec);
  *reopened = after;
  const request_time begin{after.year, after.day, after.msec / 1000,
                           (after.msec % 1000) * IR_NS_PER_MS + after.nsec};
  const request_time &end = src->requested_end;
  if (ir_locate_companion(*src) != ZOLK_SUCCESS) return LOCATE_EX_NOT_FOUND;
  int status = reset_experiment_info(src->data_key, src->exten, src->version, begin.year, begin.day,
                                     begin.sec, begin.nsec, end.year, end.day, end.sec, end.nsec);
  if (status != ZOLK_SUCCESS) return status;
  if (ir_locate_companion(*src) != ZOLK_SUCCESS) return LOCATE_EX_NOT_FOUND;
  ginfo.cur_ex->mode_role = src->mode_role;
  status = ir_position_companion(src->data_key, src->exten, src->version, src->comp[0].record,
                                 begin, end);
  return status;
}

}  // namespace

int ir_companion_collect(COMPANION_SOURCE *src, int32_t g, companion_processor process,
                         void *info) {
  const int n = src->n_components;
  bool skipped_with_nothing_read = false;
  // Every re-opening must get later than the one before: records whose times do not advance
  // would otherwise have the companion re-opened at the same place for ever.
  bool reopened = false;
  ir_instant last_reopen{};
  int gap_status = ZOLK_LOS;
  const auto skip = [&]() {
    ir_instant at{};
    const int status = skip_gap(src, &at);
    if (status != ZOLK_SUCCESS) return status;
    if (reopened && ir_compare_instants(at, last_reopen) <= 0) return gap_end(gap_status);
    reopened = true;
    last_reopen = at;
    return int(ZOLK_SUCCESS);
  };
  for (;;) {
    bool all_done = true;
    for (int c = 0; c < n; ++c) all_done = all_done && src->comp[c].done;
    if (all_done) break;

    if (src->comp[0].need_record) {  // the components are read in step
      if (src->gap_pending) {
        // Only now, when the records in use are done with: re-opening positions the companion
        // into a record.
        src->gap_pending = 0;
        const int status = skip();
        if (status != ZOLK_SUCCESS) return status;
      }
      bool nothing_read = false;
      const int read_status = read_records(src, &nothing_read);
      if (read_status < 0 || read_status == ZOLK_NO_DATA_YET) return read_status;
      if (is_gap(read_status)) gap_status = read_status;
      if (nothing_read) {
        // A second gap with no record between would re-open at the same time for ever.
        if (skipped_with_nothing_read) return gap_end(read_status);
        skipped_with_nothing_read = true;
        const int status = skip();
        if (status != ZOLK_SUCCESS) return status;
        continue;
      }
      skipped_with_nothing_read = false;
      src->gap_pending = is_gap(read_status);
    }
    for (int c = 0; c < n; ++c) {
      if (src->comp[c].done) continue;
      const int status = process(info, g, c);
      if (status != ZOLK_SUCCESS) return status;
    }
  }
  for (int c = 0; c < n; ++c) src->comp[c].done = 0;
  return ZOLK_SUCCESS;
}

int ir_companion_value(const COMPANION_SOURCE &src, int c, float *value) {
  ZOX_DATA *record = src.comp[c].record;
  *value = ZOLK_FILL_VALUE;
  if (!record->filled || record->num_sample == 0) return ZOLK_SUCCESS;
  const EX_INFO *companion = ginfo.cur_ex;
  std::vector<float> converted(record->num_sample, ZOLK_FILL_VALUE);
  const int status = convert_to_units(src.data_key, src.exten, src.version, record,
                                      src.comp[c].sensor, 1, 0, src.num_tbls, src.tbls, src.opers,
                                      converted.data(), companion->fill_flag, companion->fill);
  if (status == ZOLK_SUCCESS) *value = converted[0];
  return status;
}

int ir_position_companion(uint32_t key, const char *exten, int16_t version, ZOX_DATA *record,
                          const request_time &begin, const request_time &end) {
  if (ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS) return LOCATE_EX_NOT_FOUND;
  EX_INFO *companion = ginfo.cur_ex;
  // The search for the begin leaves its sensor set in tab_data_count.
  const int32_t kept = companion->tab_data_count;
  const int status = file_pos(key, exten, version, record, begin.year, begin.day, begin.sec,
                              begin.nsec, end.year, end.day, end.sec, end.nsec);
  companion->tab_data_count = kept;
  ir_locate_ex(key, exten, version, 0);
  return status;
}

int ir_reposition_companion(uint32_t key, const char *exten, int16_t version, ZOX_DATA *record,
                            const request_time &begin, const request_time &end) {
  if (ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS) return LOCATE_EX_NOT_FOUND;
  ginfo.cur_ex->positioned = 0;
  return ir_position_companion(key, exten, version, record, begin, end);
}

int ir_reposition_averaged(const COMPANION_SOURCE &src, const request_time &begin,
                           const request_time &end) {
  if (src.status != ZOLK_SUCCESS) return ZOLK_SUCCESS;
  return ir_reposition_companion(src.data_key, src.exten, src.version, src.comp[0].record, begin,
                                 end);
}

int ir_companion_averages(COMPANION_SOURCE *src, const companion_averaging &kind, void *info,
                          char advance, char full, int16_t sensor, ZOX_DATA *rec) {
  const ir_current_source_keeper primary;
  if (src->status != ZOLK_SUCCESS || !ir_companion_positioned(*src)) return ZOLK_SUCCESS;
  if (ginfo.cur_ex->header_format == HEADER_TENSOR) return TENSOR_MIX_UP;
  const int32_t samples = std::clamp<int32_t>(ir_sample_count(full), 0, int32_t(rec->*kind.room));
  int status = kind.reserve(info, samples);
  if (status != ZOLK_SUCCESS) return status;

  if (src->times_needed) {
    src->times_needed = 0;
    status = ir_companion_sample_times(src, rec, sensor, samples, full, kind.end_before_begin);
    if (status != ZOLK_SUCCESS) return status;
    kind.clear(info);
    ir_locate_companion(*src);
    for (int32_t g = 0; g < samples; ++g) {
      status = kind.acquire(info, g);
      if (status != ZOLK_SUCCESS) {
        src->status = int16_t(status);  // no values from here on
        return ZOLK_SUCCESS;
      }
    }
  }
  kind.deliver(info, sensor, samples, rec);
  if (advance) src->times_needed = 1;
  return ZOLK_SUCCESS;
}
