// Helpers of the description-file tests.
#include "tests/desc/desc_test_support.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace desc_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zolk_desc_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> RenderStore(const DescStore& store) {
  std::vector<std::string> lines;
  for (const auto& [key, value] : store) {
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

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace desc_test
