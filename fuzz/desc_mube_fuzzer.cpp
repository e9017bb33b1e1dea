// libFuzzer target: the text-format MUBE scanner and parser, and every field answered from
// the parsed store.
#include "fuzz/desc_answers_fuzz.h"
#include "fuzz/desc_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SilenceDescReports();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  DescStore store;
  FuzzDescParse(DESC_LANGUAGE_MUBE, data, size, &store);
  AskEveryMubeField(&store);
  return 0;
}
