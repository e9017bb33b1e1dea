// Helpers of the description-file tests.
#include "tests/desc/desc_test_support.h"

#include <cstdio>

namespace desc_test {

std::vector<std::string> RenderStore(const DescStore &store) {
  std::vector<std::string> lines;
  for (const auto &[key, value] : store) {
    char text[64];
    switch (value.kind) {
      case DESC_KIND_FLOAT:
        std::snprintf(text, sizeof text, "float %g", static_cast<double>(value.number.f));
        break;
      case DESC_KIND_INT:
        std::snprintf(text, sizeof text, "int %d", value.number.i);
        break;
      case DESC_KIND_CHAR:
        std::snprintf(text, sizeof text, "char %d", static_cast<unsigned char>(value.number.c));
        break;
      default:
        lines.push_back(key + " string \"" + value.text + "\"");
        continue;
    }
    lines.push_back(key + " " + text);
  }
  return lines;
}

}  // namespace desc_test
