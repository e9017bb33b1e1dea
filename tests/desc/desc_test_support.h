// Helpers of the description-file tests: a fresh temporary directory, and a store rendered as
// one "key kind value" line per cell.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desc/desc_store.h"

namespace desc_test {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One line per cell: "key kind value" (float by %g, int decimal, string quoted, char as its
// code), in store order.
std::vector<std::string> RenderStore(const DescStore& store);

// Writes text to path.
void WriteFile(const std::string& path, const std::string& text);

}  // namespace desc_test
