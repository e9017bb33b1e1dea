// Helpers of the dBase library tests: a fresh temporary directory per test and byte patches
// that turn a well-formed fixture into a damaged one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace dbftest {

// A temporary directory removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dbf_test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string file(const std::string &name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Overwrites one byte, or four bytes little-endian, at an offset of a file.
inline void PatchByte(const std::string &path, size_t offset, unsigned char value) {
  std::string bytes = ReadBytes(path);
  bytes.at(offset) = char(value);
  WriteBytes(path, bytes);
}

inline void PatchLE32(const std::string &path, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) PatchByte(path, offset + i, (unsigned char)(value >> (8 * i)));
}

inline void Truncate(const std::string &path, size_t size) {
  std::filesystem::resize_file(path, size);
}

}  // namespace dbftest
