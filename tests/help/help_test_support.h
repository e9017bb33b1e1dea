// Helpers of the help library tests: files made with a mode, and the working directory changed
// for a scope.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace help_test {

// Writes text to path (replacing it) and gives it mode.
inline void WriteFile(const std::filesystem::path &path, const std::string &text,
                      mode_t mode = 0644) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot write " + path.string());
}

// Makes directory the working directory for the scope.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path &directory)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }
  ScopedCwd(const ScopedCwd &) = delete;
  ScopedCwd &operator=(const ScopedCwd &) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace help_test
