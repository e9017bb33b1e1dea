// The header and data files of a source.
#include <unistd.h>

#include "zolk_reader/zolk_internal.h"

void ir_close_data_files(EX_INFO *ex) {
  if (ex->hdr_fd >= 0) close(ex->hdr_fd);
  if (ex->data_fd >= 0) close(ex->data_fd);
  ex->hdr_fd = -1;
  ex->data_fd = -1;
}
