// The message of a reader status code: its text from the table, with the current source's
// file name where the text names one, the description reader's text for a description that did
// not parse, the refusal of a record length shorter than the record's fixed words or larger than
// its data file, or the fallback line for a code without a text; and which codes say that a file
// could not be opened or read.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "desc/mube/mube_errors.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/status_table.h"
#include "zolk_reader/zolk.h"

namespace {

const StatusText *find_status_text(int16_t code) {
  const StatusText *end = ir_status_texts + ir_status_text_count;
  const StatusText *entry =
      std::lower_bound(ir_status_texts, end, code,
                       [](const StatusText &text, int16_t wanted) { return text.code < wanted; });
  return entry != end && entry->code == code ? entry : nullptr;
}

const char *current_file_name(MessageFile file) {
  if (ginfo.cur_ex == nullptr) return "";
  return file == MessageFile::header ? ginfo.cur_ex->hdr_name : ginfo.cur_ex->data_name;
}

}  // namespace

void zolk_error_message_str(int code, char *buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  const int16_t status = static_cast<int16_t>(static_cast<uint16_t>(code));
  // A text description that did not parse reaches callers through the reader unchanged; it is
  // told in the description reader's words, which name the file and the line.
  if (mube_error_str(status, buffer, size)) return;
  const StatusText *entry = find_status_text(status);
  const EX_INFO *ex = ginfo.cur_ex;
  // A record length refused as too short for the record's fixed words is told as such, not as
  // the lack of memory the code's table text names.
  if (status == ONCE_NO_DATA_RECORD && ex != nullptr && ex->refused_fixed_words_bytes >= 0) {
    std::snprintf(buffer, size,
                  "IR_READ_ZOX_ONCE: THE DATA RECORD LENGTH OF %" PRId32
                  " BYTES IS SHORTER THAN THE %" PRId32 " BYTES OF THE RECORD'S FIXED WORDS.",
                  ex->ptrs->data_len, ex->refused_fixed_words_bytes);
  } else if (status == ONCE_NO_DATA_RECORD && ex != nullptr && ex->refused_data_file_bytes >= 0) {
    // The refusal is told as it was found: a file that has grown since (a copy still being
    // written) does not change what was refused.
    std::snprintf(buffer, size,
                  "IR_READ_ZOX_ONCE: THE DATA RECORD LENGTH OF %" PRId32
                  " BYTES IS LARGER THAN THE DATA FILE %s OF %" PRId64 " BYTES.",
                  ex->ptrs->data_len, ex->data_name, ex->refused_data_file_bytes);
  } else if (entry == nullptr) {
    std::snprintf(buffer, size, "ERROR CODE %d NOT RECOGNIZED BY ZOLK READ ROUTINES.", status);
  } else if (entry->file == MessageFile::none) {
    std::snprintf(buffer, size, "%s", entry->text);
  } else {
    std::snprintf(buffer, size, entry->text, current_file_name(entry->file));
  }
}

bool zolk_file_failure(int status) {
  switch (status) {
    case PLAYBACK_NO_HEADER_FILE:
    case PLAYBACK_NO_DATA_FILE:
    case FIRST_HEADER_READ_ERROR:
    case SHORT_RECORD:
    case POS_DATA_READ_ERROR:
    case POS_HEADER_READ_ERROR:
    case HEADER_READ_ERROR:
    case DATA_READ_ERROR:
    case SET_HEADER_READ_ERROR:
    case TENSOR_DATA_READ_ERROR:
    case TENSOR_HEADER_READ_ERROR:
      return true;
    default:
      return false;
  }
}
