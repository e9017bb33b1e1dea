// The scratch file of a fuzz target whose code under test reads a path: one file in a private
// directory under the system's temporary directory, both removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class FuzzScratchFile {
 public:
  // Makes the private directory; the file is named name inside it.
  explicit FuzzScratchFile(const char *name) {
    const char *temp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/zolk-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    directory_ = pattern;
    path_ = directory_ + "/" + name;
  }
  ~FuzzScratchFile() {
    std::remove(path_.c_str());
    rmdir(directory_.c_str());
  }
  FuzzScratchFile(const FuzzScratchFile &) = delete;
  FuzzScratchFile &operator=(const FuzzScratchFile &) = delete;

  // Writes the bytes as the file's whole content; answers its path.
  const std::string &Write(const uint8_t *data, size_t size) const {
    if (FILE *file = std::fopen(path_.c_str(), "wb")) {
      std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
    return path_;
  }

 private:
  std::string directory_;
  std::string path_;
};
