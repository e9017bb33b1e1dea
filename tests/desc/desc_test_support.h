// Helpers of the description-file tests: a fresh temporary directory with its path as text,
// and a store rendered as one "key kind value" line per cell.
#pragma once

#include <string>
#include <vector>

#include "desc/desc_store.h"
#include "tools/fixtures/scratch_dir.h"

namespace desc_test {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  const std::string &path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }

 private:
  zolk::fixtures::ScratchDir dir_;
  std::string path_ = dir_.path().string();
};

// One line per cell: "key kind value" (float by %g, int decimal, string quoted, char as its
// code), in store order.
std::vector<std::string> RenderStore(const DescStore &store);

}  // namespace desc_test
