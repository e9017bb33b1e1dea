// Shared pieces of the MUBE reader tests: one sample description that exercises every kind of
// field, and small helpers to read answers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "tools/fixtures/mube_description_writer.h"

namespace mube_test {

// A description with 4 sensors, 3 calibration sets, 3 status entries, 2 quality names, two
// tables (one per sensor with a scale of -3, one per status entry), two constants and a
// pitch-angle source; its counts agree with its lists, and every array it windows holds at
// least 3 elements.
zolk::fixtures::MubeDescription SampleDescription();

// The value of type T at the start of bytes.
template <typename T>
T As(const void *bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace mube_test
