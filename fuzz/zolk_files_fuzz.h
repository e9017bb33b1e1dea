// What the ZOLK file fuzz target and its seed writer share: the descriptions the mutated files
// are read under, where the files go, and the input format: a layout byte (bit 7 set: the
// description is binary), the header file's and the description's lengths in four big-endian
// bytes each, the header file, the description (empty: the layout's own, as text) and the
// data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/zolk_reader/source_installation.h"

namespace zolkfuzz {

// Layout 0: 4-bit containers (word length 3) with a calibration set per group, one sensor set
// per record, sensors one after the other; layout 1: 16-bit words, two sensor sets per record,
// sensors and steps together, nanoseconds; layout 2: layout 1 with tensor header records. Each
// has a day of its own, and a description with a look-up table and a polynomial table.
constexpr int kLayouts = 3;
constexpr int kTensorLayout = 2;
zolksrc::Layout LayoutOf(int which);
int16_t DayOf(int which);
constexpr int16_t kYear = 2004;
zolk::fixtures::MubeDescription DescriptionOf(int which);

// Writes the installation, the descriptions and a catalogue that lists one file pair per
// layout (once per process).
void Prepare();

// The header and the data file of a layout's day.
std::string HeaderPath(int which);
std::string DataPath(int which);

// The description files of a layout's day: the catalogue's ("I", binary) and its text form.
std::string BinaryDescriptionPath(int which);
std::string TextDescriptionPath(int which);

// One input, and its parts.
struct Parts {
  int which = 0;
  bool binary = false;  // the description is binary
  std::string header, description, data;
};
std::string Input(const Parts &parts);
bool Split(const uint8_t *input, size_t size, Parts *parts);

}  // namespace zolkfuzz
