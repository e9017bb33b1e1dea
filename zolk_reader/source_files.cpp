// The header and data files of a source: opening a source for a range (playback files through
// the catalogue, or the fixed real-time files once the acquisition system has replaced them),
// its description and sensor flags, the reset for a new range, and closing.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "catalogue/db/db.h"
#include "zolk_reader/companions.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/files_internal.h"

namespace {

constexpr int kRealTimeTries = 100;
long realtime_pause_us = 500000;

// Milliseconds of day of a request time, for the catalogue.
int request_msec(const request_time &time) {
  const int64_t msec = int64_t(time.sec) * 1000 + time.nsec / IR_NS_PER_MS;
  return msec > INT_MAX ? INT_MAX : msec < INT_MIN ? INT_MIN : int(msec);
}

void copy_path(char *to, const char *from) { std::snprintf(to, ZOLK_PATH_LEN, "%s", from); }

void pause_between_tries() {
  timespec left = {realtime_pause_us / 1000000, (realtime_pause_us % 1000000) * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Opens path once it is a file other than the one with *inode; answers the descriptor or -1
// when every try is used.
int open_replaced_file(const char *path, ino_t *inode) {
  for (int attempt = 0; attempt < kRealTimeTries; ++attempt) {
    const int fd = open(path, O_RDONLY);
    if (fd >= 0) {
      struct stat status;
      if (fstat(fd, &status) == 0 && status.st_ino != *inode) {
        *inode = status.st_ino;
        return fd;
      }
      close(fd);
    }
    pause_between_tries();
  }
  return -1;
}

// Stops the caller's real-time interval timer while the reader waits, when the process handles
// SIGALRM, and restores it afterwards: a periodic timer restarts a full period.
class AlarmTimerPause {
 public:
  AlarmTimerPause() {
    struct sigaction action;
    if (sigaction(SIGALRM, nullptr, &action) != 0) return;
    const bool handled = (action.sa_flags & SA_SIGINFO)
                             ? action.sa_sigaction != nullptr
                             : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
    if (!handled || getitimer(ITIMER_REAL, &kept_) != 0) return;
    itimerval stopped = {};
    setitimer(ITIMER_REAL, &stopped, nullptr);
    if (kept_.it_interval.tv_sec != 0 || kept_.it_interval.tv_usec != 0)
      kept_.it_value = kept_.it_interval;
    stopped_ = true;
  }
  // 1, or REALTIME_TIMER_RESTORE when the timer cannot be set again.
  int restore() {
    if (!stopped_) return ZOLK_SUCCESS;
    stopped_ = false;
    return setitimer(ITIMER_REAL, &kept_, nullptr) == 0 ? int(ZOLK_SUCCESS)
                                                        : int(REALTIME_TIMER_RESTORE);
  }
  ~AlarmTimerPause() { restore(); }

 private:
  itimerval kept_ = {};
  bool stopped_ = false;
};

// Sensor selection flags for every sensor of the description: all wanted at first; sensors a
// later description adds are wanted until the first selection.
int make_sensor_flags(EX_INFO *ex) {
  if (ex->n_sensors <= 0) return SETUP_NO_SENSOR_FLAGS;
  if (ex->sensor_sel != nullptr && ex->sensor_sel_len >= ex->n_sensors) return ZOLK_SUCCESS;
  uint8_t *flags = static_cast<uint8_t *>(ir_realloc(ex->sensor_sel, size_t(ex->n_sensors)));
  if (flags == nullptr) return SETUP_NO_SENSOR_FLAGS;
  const int16_t kept = ex->sensor_sel != nullptr ? ex->sensor_sel_len : 0;
  std::memset(flags + kept, ex->sel_untouched ? 1 : 0, size_t(ex->n_sensors - kept));
  ex->sensor_sel = flags;
  ex->sensor_sel_len = ex->n_sensors;
  ex->first_open = 0;
  return ZOLK_SUCCESS;
}

// Reads the description for the range and sets the data record's views.
int read_description(EX_INFO *ex, const request_time &begin, const request_time &end) {
  const int status = ir_read_zox_once(begin.year, begin.day, begin.sec, begin.nsec, end.year,
                                      end.day, end.sec, end.nsec);
  if (status != ZOLK_SUCCESS) return status;
  ir_assign_pointers(0, 1, nullptr);
  if (ex->ptrs->rec_time == nullptr) return BAD_RECORD_LAYOUT;
  return ZOLK_SUCCESS;
}

}  // namespace

void ir_set_realtime_pause_for_tests(long microseconds) { realtime_pause_us = microseconds; }

void ir_close_data_files(EX_INFO *ex) {
  if (ex->hdr_fd >= 0) close(ex->hdr_fd);
  if (ex->data_fd >= 0) close(ex->data_fd);
  ex->hdr_fd = -1;
  ex->data_fd = -1;
}

int ir_playback_data_files() {
  EX_INFO *ex = ginfo.cur_ex;
  char header_path[DB_PATH_SIZE] = "", data_path[DB_PATH_SIZE] = "";
  const int status = dbZOLKGetFile(
      ex->data_key, ex->btime.year, ex->btime.day, request_msec(ex->btime), ex->etime.year,
      ex->etime.day, request_msec(ex->etime), _H_AND_D_, ex->exten, header_path, data_path);
  if (status != ZOLK_SUCCESS) return status;
  copy_path(ex->hdr_name, header_path);
  copy_path(ex->data_name, data_path);
  ex->hdr_fd = open(header_path, O_RDONLY);
  if (ex->hdr_fd < 0) return PLAYBACK_NO_HEADER_FILE;
  ex->data_fd = open(data_path, O_RDONLY);
  if (ex->data_fd < 0) {
    ir_close_data_files(ex);  // so that another open tries both again
    return PLAYBACK_NO_DATA_FILE;
  }
  return ZOLK_SUCCESS;
}

int ir_realtime_data_files() {
  EX_INFO *ex = ginfo.cur_ex;
  char header_path[DB_PATH_SIZE] = "", data_path[DB_PATH_SIZE] = "";
  const int status =
      dbZOLKGetRealTimeFile(ex->data_key, _H_AND_D_, ex->exten, header_path, data_path);
  if (status < 0) return status;
  copy_path(ex->hdr_name, header_path);
  copy_path(ex->data_name, data_path);

  AlarmTimerPause timer;
  const ino_t header_inode = ex->hdr_inode;
  ex->hdr_fd = open_replaced_file(header_path, &ex->hdr_inode);
  if (ex->hdr_fd < 0) return REALTIME_NO_HEADER_FILE;
  ex->data_fd = open_replaced_file(data_path, &ex->data_inode);
  if (ex->data_fd < 0) {
    // Another open waits for the data file again, with the same header file.
    ir_close_data_files(ex);
    ex->hdr_inode = header_inode;
    return REALTIME_NO_DATA_FILE;
  }
  return timer.restore();
}

int ir_file_setup(uint32_t key, const char *exten, int16_t version, const request_time &begin,
                  const request_time &end) {
  int status = ir_locate_ex(key, exten, version, 1);
  if (status == LOCATE_EX_NO_MEMORY) return SETUP_NO_EX_INFO;
  if (status == LOCATE_EX_NO_PTR_REC) return SETUP_NO_PTR_REC;
  if (status == LOCATE_EX_NO_EXPANSION) return SETUP_NO_EXPANSION;
  EX_INFO *ex = ginfo.cur_ex;
  ex->btime = begin;
  ex->etime = end;
  const bool opening_files = ex->hdr_fd < 0;
  if (opening_files) {
    // Other data files may have another description: their records ask the catalogue again.
    ex->span_outlived_confirmed = 0;
    status = begin.sec < 0 ? ir_realtime_data_files() : ir_playback_data_files();
    if (status != ZOLK_SUCCESS) return status;
  }
  if (ex->max_tdw_len == DESCRIPTION_UNREAD) {
    status = read_description(ex, begin, end);
    if (status != ZOLK_SUCCESS) return status;
    // The catalogue has just named the description for the range the files were opened for,
    // even if its own span ends before the range: while it names it for the range's end too,
    // the files' records need not ask again.
    if (opening_files && begin.sec >= 0) {
      ex->span_outlived_confirmed = ir_outlived_description_holds(
          ex, ir_request_instant(begin.year, begin.day, begin.sec, begin.nsec));
    }
  }
  return make_sensor_flags(ex);
}

int file_open(uint32_t key, const char *exten, int16_t version, int16_t byear, int16_t bday,
              int32_t bsec, int32_t bns, int16_t eyear, int16_t eday, int32_t esec, int32_t ens,
              char mode) {
  const request_time begin = {byear, bday, bsec, bns};
  const request_time end = {eyear, eday, esec, ens};
  const int setup = ir_file_setup(key, exten, version, begin, end);
  if (setup != ZOLK_SUCCESS && setup != ZOLK_NOT_ON_LINE) return setup;

  EX_INFO *ex = ginfo.cur_ex;
  if (mode == 0) {
    if (ex->mode_role == 0) ex->mode_version = version;
  } else if (mode == 2) {
    ex->mode_version = version;
    ex->mode_role = 2;
  } else if (mode == 1 && ex->mode_role == 0) {
    int16_t companion = ex->mode_version;
    if (!ir_inside_reset_exp) get_version_number(&companion);
    ex->mode_role = 1;
    ex->mode_version = companion;
    const int status =
        file_open(key, exten, companion, byear, bday, bsec, bns, eyear, eday, esec, ens, 2);
    if (status != ZOLK_SUCCESS) return status;
    ir_locate_ex(key, exten, version, 0);
  }
  const int status = ir_setup_companions(begin, end);
  if (status != ZOLK_SUCCESS) return status;
  return setup;
}

int reset_experiment_info(uint32_t key, const char *exten, int16_t version, int16_t byear,
                          int16_t bday, int32_t bsec, int32_t bns, int16_t eyear, int16_t eday,
                          int32_t esec, int32_t ens) {
  if (!ginfo.in_call && ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS)
    return RESET_NEVER_OPENED;
  EX_INFO *ex = ginfo.cur_ex;
  ir_close_data_files(ex);
  ir_new_layout(ex);
  ex->max_tdw_len = DESCRIPTION_UNREAD;
  ex->ptrs->hdr_len = -1;
  ex->ptrs->hdr_off = -1;
  ex->ptrs->hdr_pending = 0;
  ex->ptrs->swap_pending = 0;
  ex->positioned = 0;
  ir_free_sensor_tables(ex);
  ir_free_mode_tables(ex);

  const bool has_companion = ex->mode_version != ex->version;
  if (has_companion) {
    const int16_t companion = ex->mode_version;
    int status = RESET_NEVER_OPENED;
    if (ir_locate_ex(key, exten, companion, 0) == ZOLK_SUCCESS)
      status = reset_experiment_info(key, exten, companion, byear, bday, bsec, bns, eyear, eday,
                                     esec, ens);
    ir_locate_ex(key, exten, version, 0);
    if (status != ZOLK_SUCCESS) return status;
    ex = ginfo.cur_ex;
  }
  if (ex->mode_role == 2) {
    ex->mode_role = 0;
    return ZOLK_SUCCESS;
  }
  ex->mode_role = 0;
  ir_inside_reset_exp = 1;
  const int status = file_open(key, exten, version, byear, bday, bsec, bns, eyear, eday, esec, ens,
                               has_companion ? 1 : 0);
  ir_inside_reset_exp = 0;
  return status;
}
