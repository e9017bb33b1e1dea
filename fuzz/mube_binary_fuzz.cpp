// Feeds arbitrary bytes to the binary ("V2.1") MUBE loader and, when a file loads, asks every
// field code with a few windows, reading every text answer as a C string.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "desc/mube/mube_binary.h"
#include "desc/mube/mube_fields.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// The input as a file, in a scratch place removed at exit.
const std::string &WriteInput(const uint8_t *data, size_t size) {
  static const FuzzScratchFile scratch("input.mube");
  return scratch.Write(data, size);
}

void AskEveryField(OldMubeStruct *image, size_t file_size) {
  // Room for the largest answer: a whole field widened to 4 bytes, or a zero window over
  // every sensor.
  std::vector<char> out(2 * file_size + 4 * 32768 + 64);
  const short indexes[] = {0, 1, 2, -1};
  const int starts[] = {0, 1, 3};
  const short counts[] = {-1, 1, 2, 7};
  for (int field = -1; field <= 129; ++field) {
    for (short index : indexes) {
      char table_type = 0;
      bool text = MubeFieldAnswer(field) == MUBE_ANSWER_TEXT ||
                  MubeFieldAnswer(field) == MUBE_ANSWER_TEXT_LIST ||
                  (field == 66 && ReadOldMUBE(image, 0, &table_type, 54, index, 0, 1) == 1 &&
                   table_type == 1);
      for (int start : starts) {
        for (short count : counts) {
          std::memset(out.data(), 0, out.size());
          if (ReadOldMUBE(image, 0, out.data(), field, index, start, count) != 1 || !text) {
            continue;
          }
          // Text answers are pointers; every one must end inside the image.
          const char *const *texts = reinterpret_cast<const char *const *>(out.data());
          for (size_t i = 0; i < out.size() / sizeof(char *) && texts[i] != nullptr; ++i) {
            volatile size_t length = std::strlen(texts[i]);
            (void)length;
          }
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &path = WriteInput(data, size);
  OldMubeStruct image;
  if (ParseOldMUBE(&image, path.c_str()) == 1) AskEveryField(&image, size);
  return 0;
}
