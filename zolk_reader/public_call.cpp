// The marker of a public reader call (ginfo.in_call), set by the outermost call and cleared
// when that call ends, whichever way it ends.
#include "zolk_reader/zolk_internal.h"

IrPublicCall::IrPublicCall(uint32_t key, const char *exten, int16_t version, int never_opened) {
  if (ginfo.in_call) return;
  if (ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS) {
    status_ = never_opened;
    return;
  }
  ginfo.in_call = 1;
  marked_here_ = true;
}

IrPublicCall::IrPublicCall() {
  if (ginfo.in_call) return;
  ginfo.in_call = 1;
  marked_here_ = true;
}

IrPublicCall::~IrPublicCall() {
  if (marked_here_) ginfo.in_call = 0;
}
