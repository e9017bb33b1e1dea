// Reading header and data records from a source's open files. An incomplete record leaves the
// file positioned at its start, so that a later read (real time) sees it whole; a header
// record is read aside and becomes current only once it is whole and valid.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "zolk_reader/files_internal.h"

namespace {

constexpr uint16_t kLosLength = 0xFFFF, kNextFileLength = 0xFFFE;
constexpr int32_t kLosOffset = -1, kNextFileOffset = -2;
// first_offset_of_piece reads the four big-endian bytes from here, e.g. bytes FF FF FF FE give -2,
// kNextFileOffset.
constexpr int32_t kFirstOffsetAt = 12;  // first header offset in a data record

// Reads up to count bytes, retrying short reads; answers the bytes read or -1 on an error.
ssize_t read_fully(int fd, uint8_t *buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = read(fd, buffer + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A read of zero bytes is end of file: the loop stops and answers fewer than count, so a short
    // record stays apart from an error (-1); EINTR only retries.
    if (got == 0) break;
    done += size_t(got);
  }
  return ssize_t(done);
}

void step_back(int fd, ssize_t bytes) {
  // Moves the offset back over bytes just read, so the next read starts at the record's start
  // again.
  if (bytes > 0) lseek(fd, -off_t(bytes), SEEK_CUR);
}

int32_t first_offset_of_piece(const uint8_t *piece) {
  return int32_t(uint32_t(piece[kFirstOffsetAt]) << 24 | uint32_t(piece[kFirstOffsetAt + 1]) << 16 |
                 uint32_t(piece[kFirstOffsetAt + 2]) << 8 | piece[kFirstOffsetAt + 3]);
}

// Makes hdr_stage hold length bytes.
int stage_room(PTR_REC *p, int32_t length) {
  if (p->hdr_stage_cap >= length) return ZOLK_SUCCESS;
  uint8_t *stage = static_cast<uint8_t *>(ir_realloc(p->hdr_stage, size_t(length)));
  // With no header installed yet (hdr_len -1) this is HEADER_NO_MEMORY, otherwise
  // HEADER_NO_EXPANSION; hdr_stage and its capacity stay unchanged.
  if (stage == nullptr) return p->hdr_len == -1 ? HEADER_NO_MEMORY : HEADER_NO_EXPANSION;
  p->hdr_stage = stage;
  p->hdr_stage_cap = length;
  return ZOLK_SUCCESS;
}

// Brings a whole data record into host order and checks its sensor-set count.
int accept_data_record(EX_INFO *ex) {
  PTR_REC *p = ex->ptrs;
  ir_network_order(0, 1);
  // The packed values are left for ir_swap_data_array, which converts them once and clears this
  // flag.
  p->swap_pending = 1;
  // A negative n_sets counts by its magnitude, and set_count is at least 1: n_sets -3 with max_nss
  // 4 gives 3, 0 gives 1, 5 gives DATA_READ_ERROR.
  const int64_t sets = std::llabs(int64_t(*p->n_sets));
  p->set_count = 1;
  if (sets > ex->max_nss) return DATA_READ_ERROR;
  if (sets > 1) p->set_count = int32_t(sets);
  return ZOLK_SUCCESS;
}

}  // namespace

bool ir_real_time(const EX_INFO *ex) { return ex->btime.sec < 0; }

data_file_content ir_data_file_content(const EX_INFO *ex, int64_t *file_bytes) {
  struct stat file;
  // A file that cannot be checked, real time, or a file holding at least one data_len gives
  // DATA_FILE_RECORDS; only a shorter regular file sets file_bytes and has its first 16 bytes
  // checked with pread, which leaves the file offset alone.
  if (ex->data_fd < 0 || ir_real_time(ex) || fstat(ex->data_fd, &file) != 0 ||
      !S_ISREG(file.st_mode) || ex->ptrs->data_len <= file.st_size) {
    return DATA_FILE_RECORDS;
  }
  *file_bytes = file.st_size;
  uint8_t piece[kFirstOffsetAt + 4];
  if (pread(ex->data_fd, piece, sizeof piece, 0) == ssize_t(sizeof piece)) {
    const int32_t first = first_offset_of_piece(piece);
    if (first == kLosOffset || first == kNextFileOffset) return DATA_FILE_END_PIECE;
  }
  return DATA_FILE_NOTHING;
}

int ir_read_header() {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  const bool real_time = ir_real_time(ex);
  uint8_t length_bytes[2];
  const ssize_t got = read_fully(ex->hdr_fd, length_bytes, 2);
  if (got < 0) return HEADER_READ_ERROR;
  // In real time an incomplete length answers 0 with the position restored and new_hdr_rec set;
  // otherwise zero bytes give HEADER_READ_ERROR and one byte SHORT_RECORD.
  if (got < 2) {
    ex->new_hdr_rec = 1;
    step_back(ex->hdr_fd, got);
    if (real_time) return 0;
    return got == 0 ? HEADER_READ_ERROR : SHORT_RECORD;
  }
  const uint16_t length = uint16_t(length_bytes[0] << 8 | length_bytes[1]);
  // The markers and a zero length are stepped back over, so a later read meets them again.
  if (length == kLosLength || length == kNextFileLength || length == 0) {
    ex->new_hdr_rec = 1;
    step_back(ex->hdr_fd, 2);
    if (length == kLosLength) return ZOLK_LOS;
    if (length == kNextFileLength) return ZOLK_NEXT_FILE;
    return real_time ? 0 : BAD_HEADER_RECORD;
  }
  if (length < 4) return BAD_HEADER_RECORD;
  int status = stage_room(p, length);
  if (status != ZOLK_SUCCESS) return status;

  // The stage holds the record from its length bytes on, matching the header offsets the format
  // readers use.
  std::memcpy(p->hdr_stage, length_bytes, 2);
  const ssize_t rest = read_fully(ex->hdr_fd, p->hdr_stage + 2, size_t(length) - 2);
  if (rest < 0) return HEADER_READ_ERROR;
  if (rest < length - 2) {
    ex->new_hdr_rec = 1;
    step_back(ex->hdr_fd, 2 + rest);
    if (real_time) return 0;
    return rest == 0 ? HEADER_READ_ERROR : SHORT_RECORD;
  }
  return ex->header_format == HEADER_TENSOR ? ir_read_header_format_two(length)
                                            : ir_read_header_format_one(length);
}

int ir_new_data_record(char advancing) {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  const int read_error =
      ex->header_format == HEADER_TENSOR ? TENSOR_DATA_READ_ERROR : DATA_READ_ERROR;
  const ssize_t got = read_fully(ex->data_fd, ex->data_buf, size_t(ex->data_buf_len));
  if (got < 0) return read_error;
  // Only exactly data_len bytes count as a whole record; anything less is stepped back over so a
  // later read sees it whole.
  if (got == p->data_len) {
    ex->new_data_rec = 0;
    return accept_data_record(ex);
  }
  // The value 2 records that an advancing call left the record unread, 1 any other call.
  ex->new_data_rec = advancing ? 2 : 1;
  const bool real_time = ir_real_time(ex);
  const int not_yet = advancing ? ZOLK_NO_MORE_DATA_YET : ZOLK_NO_DATA_YET;
  if (got == 0) return real_time ? not_yet : read_error;
  step_back(ex->data_fd, got);
  // A piece too short for a record still carries the first header offset once it reaches 16 bytes,
  // so an end marker is seen.
  if (got >= kFirstOffsetAt + 4) {
    const int32_t first = first_offset_of_piece(ex->data_buf);
    if (first == kLosOffset) return ZOLK_LOS;
    if (first == kNextFileOffset) return ZOLK_NEXT_FILE;
  }
  return real_time ? not_yet : SHORT_RECORD;
}

int ir_new_header_record(char advancing, ZOX_DATA *) {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  const int32_t wanted = ir_current_header_offset();
  // The wanted header is already current; only the packed data needs converting.
  if (wanted == p->hdr_off) {
    ir_swap_data_array();
    ex->new_hdr_rec = 0;
    return ZOLK_SUCCESS;
  }
  const bool had_header = p->hdr_len != -1;
  // The old date is taken before ir_read_header replaces the views it is read through.
  const int16_t old_year = had_header ? *p->year : 0;
  const int16_t old_day = had_header ? *p->day : 0;
  p->hdr_pending = 1;
  ex->new_hdr_rec = 0;
  if (wanted == kLosOffset) return ZOLK_LOS;
  if (wanted == kNextFileOffset) return ZOLK_NEXT_FILE;

  int status = HEADER_READ_ERROR;
  if (lseek(ex->hdr_fd, off_t(wanted), SEEK_SET) >= 0) status = ir_read_header();
  if (status == ZOLK_SUCCESS) {
    if (had_header && p->set_index != 0) {
      // Set offsets count from the day of the header before; move them to the new one's.
      const int64_t days = ir_days_between(old_year, old_day, *p->year, *p->day);
      // A new header one day later turns 90,000,000 ms into 3,600,000 ms; the result is clamped to
      // the int32 range.
      const int64_t shifted = ex->set_off.msec - days * IR_MS_PER_DAY;
      ex->set_off.msec = shifted > INT32_MAX   ? INT32_MAX
                         : shifted < INT32_MIN ? INT32_MIN
                                               : int32_t(shifted);
    }
    ir_swap_data_array();
    return ZOLK_SUCCESS;
  }
  // Status 0 means an incomplete real-time record; hdr_pending stays 1 so the header is read again
  // later.
  if (status == 0) {
    ex->new_hdr_rec = advancing ? 2 : 1;
    return advancing ? ZOLK_NO_MORE_DATA_YET : ZOLK_NO_DATA_YET;
  }
  const bool tensor = ex->header_format == HEADER_TENSOR;
  // The generic header errors become the set or tensor codes of the source's format.
  if (status == HEADER_READ_ERROR) return tensor ? TENSOR_HEADER_READ_ERROR : SET_HEADER_READ_ERROR;
  if (status == HEADER_NO_MEMORY) return tensor ? TENSOR_HEADER_NO_MEMORY : SET_HEADER_NO_MEMORY;
  if (status == HEADER_NO_EXPANSION)
    return tensor ? TENSOR_HEADER_NO_EXPANSION : SET_HEADER_NO_EXPANSION;
  return status;
}

int ir_read_record_at(int64_t index) {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  const bool real_time = ir_real_time(ex);
  // The byte offset is the index times data_len, e.g. index 3 with 1000-byte records is byte 3000.
  if (lseek(ex->data_fd, off_t(index * p->data_len), SEEK_SET) < 0) return POS_DATA_READ_ERROR;
  const ssize_t got = read_fully(ex->data_fd, ex->data_buf, size_t(ex->data_buf_len));
  if (got < 0) return POS_DATA_READ_ERROR;
  if (got == p->data_len) {
    return accept_data_record(ex) == ZOLK_SUCCESS ? int(ZOLK_SUCCESS) : int(POS_DATA_READ_ERROR);
  }
  // Only in real time is the position restored and the record marked for reading again.
  if (real_time) {
    ex->new_data_rec = 1;
    step_back(ex->data_fd, got);
  }
  int32_t first = 0;
  if (got >= kFirstOffsetAt + 4) first = first_offset_of_piece(ex->data_buf);
  if (first == kLosOffset) return real_time ? int(ZOLK_LOS) : int(POS_LOS);
  if (first == kNextFileOffset) return real_time ? int(ZOLK_NEXT_FILE) : int(POS_NEXT_FILE);
  // In real time a piece without a marker answers 0: the record is not complete yet.
  return real_time ? 0 : int(POS_DATA_READ_ERROR);
}
