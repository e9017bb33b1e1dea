// The reader's process-wide state and its life cycle: initialisation at the start of a
// conversion (with the open-file limit) and the release at its end.
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "desc/mube/mube_files.h"
#include "zolk_reader/mube_link.h"
#include "zolk_reader/units.h"
#include "zolk_reader/zolk_internal.h"

READER_STATE ginfo;
int32_t InitZolkEntry;
void *ir_tmp_space;
size_t ir_tmp_bytes;
uint8_t ir_inside_reset_exp;

// Raises the soft open-file limit to the hard maximum; if either the query or the change fails, it
// prints the system error and ends the process with status -1.
void ir_set_fd_limit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    std::perror("getrlimit");
    std::exit(-1);
  }
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    std::perror("setrlimit");
    std::exit(-1);
  }
}

void init_zolk() {
  // InitZolkEntry holding ZOLK_INIT_MARK means the state is already set up, so repeated calls do
  // nothing until free_experiment_info clears the mark.
  if (InitZolkEntry == ZOLK_INIT_MARK) return;
  MubeForgetCatalogueAnswers();
  ginfo = READER_STATE{};
  ir_oper_asgn();
  ir_tmp_space = nullptr;
  ir_tmp_bytes = ZOLK_TMP_BYTES_INITIAL;
  ir_inside_reset_exp = 0;
  ir_set_fd_limit();
  ir_tmp_space = ir_malloc(ir_tmp_bytes);
  // A failed allocation records zero bytes, so ir_tmp_bytes never claims room that ir_tmp_space
  // lacks.
  if (ir_tmp_space == nullptr) ir_tmp_bytes = 0;
  InitZolkEntry = ZOLK_INIT_MARK;
}

void free_experiment_info() {
  for (int32_t i = 0; i < ginfo.n_ex; ++i) {
    ir_free_ex_structure(ginfo.ex_list[i]);
    std::free(ginfo.ex_list[i]);
  }
  std::free(ginfo.ex_list);
  ir_free_all_zox_data();
  ginfo = READER_STATE{};

  std::free(ir_tmp_space);
  ir_tmp_space = nullptr;
  ir_tmp_bytes = 0;

  CloseMUBE();
  // Clearing the mark lets the next init_zolk set everything up again.
  InitZolkEntry = 0;
}
