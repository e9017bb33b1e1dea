// libFuzzer target: the KEBO scanner and parser.
#include "fuzz/desc_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SilenceDescReports();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzDescParse(DESC_LANGUAGE_KEBO, data, size);
  return 0;
}
