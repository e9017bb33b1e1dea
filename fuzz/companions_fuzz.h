// What the companion fuzz target and its seed writer share: the companion files an input
// replaces (the field source's first header and data files, the potential source's header and
// data files, from the companion test installation) and the input format: per file in that
// order, its length in four big-endian bytes and its bytes; files the input does not reach keep
// the installation's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compfuzz {

// Writes the installation (once per process) and answers the paths of the replaceable files.
const std::vector<std::string> &ReplaceableFiles();

// The installation's bytes of each replaceable file.
std::vector<std::string> OriginalBytes();

std::string Input(const std::vector<std::string> &files);
// The files an input gives, in order (fewer when it ends early).
std::vector<std::string> Split(const uint8_t *input, size_t size);

}  // namespace compfuzz
