// The input of the dBase fuzz targets: a table and an index file in one byte string, the
// table's length first as a 4-byte little-endian count (a count past the end gives the whole
// rest to the table and an empty index). The targets write both into a private directory;
// the seed program joins well-formed pairs the same way.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace dbffuzz {

struct TablePair {
  std::string table;
  std::string index;
};

inline TablePair SplitInput(const uint8_t *data, size_t size) {
  TablePair pair;
  if (size < 4) return pair;
  size_t length =
      size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
  const char *rest = reinterpret_cast<const char *>(data + 4);
  size_t restSize = size - 4;
  if (length > restSize) length = restSize;
  pair.table.assign(rest, length);
  pair.index.assign(rest + length, restSize - length);
  return pair;
}

inline std::string JoinInput(const std::string &table, const std::string &index) {
  std::string joined;
  for (int i = 0; i < 4; ++i) joined += char((table.size() >> (8 * i)) & 0xFF);
  return joined + table + index;
}

// Writes bytes to path, replacing the file; false when it cannot.
inline bool WriteBytes(const std::string &path, const std::string &bytes) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

inline std::string ReadBytes(const std::string &path) {
  std::string bytes;
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

// A directory of this process, made once and removed at exit.
inline const std::string &PrivateDirectory() {
  static const std::string directory = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zolk-dbf-fuzz-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) {
      std::perror("mkdtemp");
      std::abort();
    }
    static std::string removed = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return pattern;
  }();
  return directory;
}

}  // namespace dbffuzz
