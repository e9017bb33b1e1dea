// What the ZOLK file fuzz target and its seed writer share: the descriptions the mutated files
// are read under, where the files go, and the input format (a layout byte, the header file's
// length in four big-endian bytes, the header file, the data file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/zolk_reader/source_installation.h"

namespace zolkfuzz {

// Layout 0: 4-bit containers (word length 3) with a calibration set per group, one sensor set
// per record, sensors one after the other; layout 1: 16-bit words, two sensor sets per record,
// sensors and steps together, nanoseconds. Each has a day of its own.
constexpr int kLayouts = 2;
zolksrc::Layout LayoutOf(int which);
int16_t DayOf(int which);
constexpr int16_t kYear = 2004;

// Writes the installation, the descriptions and a catalogue that lists one file pair per
// layout (once per process).
void Prepare();

// The header and the data file of a layout's day.
std::string HeaderPath(int which);
std::string DataPath(int which);

std::string Input(int which, const std::string &header, const std::string &data);
bool Split(const uint8_t *input, size_t size, int *which, std::string *header, std::string *data);

}  // namespace zolkfuzz
