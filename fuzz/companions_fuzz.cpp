// What the companion fuzz target and its seed writer share (see companions_fuzz.h).
#include "fuzz/companions_fuzz.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/zolk_reader/companion_installation.h"

namespace compfuzz {

namespace {

// The archive's first file of a virtual instrument of the given kind letter.
std::string FirstFileOf(const std::filesystem::path &archive, const std::string &name, char kind) {
  std::vector<std::string> found;
  for (const auto &entry : std::filesystem::directory_iterator(archive)) {
    const std::string file = entry.path().filename().string();
    // Accepts only names of the prefix length plus 12 that start with name, end with the kind
    // letter and have a digit right after the prefix; for "BFLD" that is 16-character names.
    if (file.size() == name.size() + 12 && file.compare(0, name.size(), name) == 0 &&
        file.back() == kind && std::isdigit(static_cast<unsigned char>(file[name.size()])))
      found.push_back(entry.path().string());
  }
  // With no match the process aborts, so no replaceable file is ever an empty path.
  if (found.empty()) std::abort();
  // Sorting makes the first file the lowest name, whatever order the directory listing gives.
  std::sort(found.begin(), found.end());
  return found.front();
}

}  // namespace

const std::vector<std::string> &ReplaceableFiles() {
  // A static local, so the installation is written and the paths found once per process;
  // ORMAK_HOME is read only after Install.
  static const std::vector<std::string> files = [] {
    compinst::Install();
    const std::filesystem::path archive =
        std::filesystem::path(std::getenv("ORMAK_HOME")) / "post" / "SPACE" / "M1" / "E1" / "INS";
    // This order is the order of the files in an input, for both Input and Split.
    return std::vector<std::string>{
        FirstFileOf(archive, "BFLD", 'H'), FirstFileOf(archive, "BFLD", 'D'),
        FirstFileOf(archive, "SCPT", 'H'), FirstFileOf(archive, "SCPT", 'D')};
  }();
  return files;
}

std::vector<std::string> OriginalBytes() {
  std::vector<std::string> bytes;
  for (const std::string &path : ReplaceableFiles()) {
    std::ifstream in(path, std::ios::binary);
    bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

std::string Input(const std::vector<std::string> &files) {
  std::string input;
  for (const std::string &file : files) {
    const uint32_t length = uint32_t(file.size());
    // The length goes out most significant byte first: 300 gives 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) input += char((length >> shift) & 0xFF);
    input += file;
  }
  return input;
}

std::vector<std::string> Split(const uint8_t *input, size_t size) {
  std::vector<std::string> files;
  size_t at = 0;
  // Stops after as many files as are replaceable, or when fewer than four length bytes remain.
  while (files.size() < ReplaceableFiles().size() && size - at >= 4) {
    const uint32_t length = uint32_t(input[at]) << 24 | uint32_t(input[at + 1]) << 16 |
                            uint32_t(input[at + 2]) << 8 | input[at + 3];
    at += 4;
    // A length past the input's end drops that file and the rest, so only whole entries are
    // answered.
    if (length > size - at) break;
    files.emplace_back(reinterpret_cast<const char *>(input + at), length);
    at += length;
  }
  return files;
}

}  // namespace compfuzz
