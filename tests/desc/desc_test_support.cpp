// Helpers of the description-file tests.
#include "tests/desc/desc_test_support.h"

#include <cstdio>

namespace desc_test {

// Visits each cell through the store's ForEach and builds one line per cell; any kind other than
// float, int or char is rendered as a quoted string.
std::vector<std::string> RenderStore(const DescStore &store) {
  std::vector<std::string> lines;
  store.ForEach([&lines](const std::string &key, DescCell cell, int kind) {
    char text[64];
    switch (kind) {
      case DESC_KIND_FLOAT:
        std::snprintf(text, sizeof text, "float %g", static_cast<double>(cell.f));
        break;
      case DESC_KIND_INT:
        std::snprintf(text, sizeof text, "int %d", cell.i);
        break;
      case DESC_KIND_CHAR:
        // The cast to unsigned char makes codes above 127 print as 128 to 255 rather than as
        // negative numbers.
        std::snprintf(text, sizeof text, "char %d", static_cast<unsigned char>(cell.c));
        break;
      default:
        // Built by string concatenation rather than through the 64-byte buffer, so text of any
        // length is kept whole; the return skips the shared push below.
        lines.push_back(key + " string \"" + cell.text + "\"");
        return;
    }
    lines.push_back(key + " " + text);
  });
  return lines;
}

}  // namespace desc_test
