// Answering field queries from a loaded binary ("V2.1") MUBE description.
#include <cstdint>
#include <climits>
#include <cstring>
#include <iostream>
#include <vector>

#include "desc/mube/mube_binary.h"
#include "desc/mube/mube_codes.h"

namespace {

template <typename T>
T ValueAt(const unsigned char *bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

enum { kFirstTableField = 52, kFirstConstField = 67, kLastField = 71 };
enum { kLongText = 80, kShortText = 21 };

// Bytes per element of fields 0..71.
int ElementSize(int field) {
  switch (field) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
    case 30:
    case 32:
    case 33:
    case 34:
    case 56:
    case 69:
      return kLongText;
    case 4:
      return 5 * kLongText;
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
      return kShortText;
    case 41:
      return 6;
    case 5:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 14:
    case 23:
    case 24:
    case 25:
    case 31:
    case 35:
    case 42:
    case 43:
    case 44:
    case 49:
    case 55:
    case 61:
    case 68:
      return 2;
    case 9:
    case 13:
    case 26:
    case 28:
    case 48:
    case 52:
    case 53:
    case 59:
    case 62:
    case 64:
    case 66:
    case 71:
      return 4;
    default:
      return 1;
  }
}

// Width of the texts of a text header field; 0 for a field answered as bytes.
int HeaderTextWidth(int field) {
  switch (field) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 30:
    case 32:
    case 33:
    case 34:
      return kLongText;
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
      return kShortText;
    default:
      return 0;
  }
}

// True for the fields that hold one element (one text for the named texts): a request for
// the whole of one reads that element only, so a field stated longer in a malformed file never
// overruns the caller's single value.
bool IsScalar(int field) {
  switch (field) {
    case 4:
    case 6:
    case 31:
    case 34:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
    case 66:
    case 70:
    case 71:
      return false;
    default:
      return true;
  }
}

// The bytes of one field in the data block: [begin, begin + length).
struct FieldBytes {
  int64_t begin = 0;
  int64_t length = 0;
};

// Length between two offsets of a block; an entry missing or running backwards holds nothing.
FieldBytes Between(const std::vector<int32_t> &block, int64_t at) {
  FieldBytes bytes;
  if (at + 1 >= static_cast<int64_t>(block.size())) return bytes;
  bytes.begin = block[at];
  bytes.length = block[at + 1] > block[at] ? block[at + 1] - block[at] : 0;
  return bytes;
}

int Locate(const OldMubeStruct &image, int field, short index, FieldBytes *bytes) {
  if (field < kFirstTableField) {
    *bytes = Between(image.offsets, field);
    return 1;
  }
  if (field < kFirstConstField) {
    if (index < 0 || index >= image.n_tables) return MUBE_BAD_TABLE;
    *bytes = Between(image.table_block, static_cast<int64_t>(index) * MUBE_BINARY_TABLE_OFFSETS +
                                            (field - kFirstTableField));
    return 1;
  }
  if (index < 0 || index >= image.n_constants) return MUBE_BAD_CONSTANT;
  *bytes = Between(image.const_block, static_cast<int64_t>(index) * MUBE_BINARY_CONST_OFFSETS +
                                          (field - kFirstConstField));
  return 1;
}

// A table's type byte (field 54); -1 when it cannot be read.
int TableType(OldMubeStruct *image, short index) {
  char type = 0;
  if (read_zox_memory(image, &type, 54, index, 0, 1) != 1) return -1;
  return type;
}

// Reads a count field (1 byte unsigned, 2 or 4 bytes) of the header or of table index into an
// int: 1 or its status.
int ReadCount(OldMubeStruct *image, int field, short index, int *value) {
  unsigned char bytes[4] = {};
  int status = read_zox_memory(image, bytes, field, index, 0, 1);
  if (status != 1) return status;
  switch (ElementSize(field)) {
    case 1:
      *value = bytes[0];
      break;
    case 2:
      *value = ValueAt<int16_t>(bytes);
      break;
    default:
      *value = ValueAt<int32_t>(bytes);
      break;
  }
  return 1;
}

// The number of elements the description states for a list field, which a whole-field read
// never exceeds (in a well-formed file the field holds exactly that many). False when the
// field has no count or its count cannot be read.
bool StatedCount(OldMubeStruct *image, int field, short index, int *count) {
  int count_field = -1;
  short count_index = 0;
  switch (field) {
    case 6:
      count_field = 5;
      break;
    case 31:
      count_field = 21;
      break;
    case 34:
      count_field = 17;
      break;
    case 43:
    case 44:
      count_field = 42;
      break;
    case 45:
    case 46:
    case 47:
    case 48:
    case 60:
    case 61:
    case 70:
    case 71:
      count_field = 23;
      break;
    case 49:
    case 50:
    case 51:
      count_field = 18;
      break;
    case 62:
      count_field = 59;
      count_index = index;
      break;
    case 65:
      count_field = 52;
      count_index = index;
      break;
    case 66:
      count_field = 53;
      count_index = index;
      break;
    case 63:
    case 64: {
      int variable = 0;
      if (ReadCount(image, 57, index, &variable) != 1) return false;
      count_field = variable < 4 ? 23 : 21;
      break;
    }
    default:
      return false;
  }
  if (ReadCount(image, count_field, count_index, count) != 1) return false;
  if (*count == INT_MIN) return false;  // no magnitude: the count cannot be read
  if (*count < 0) *count = -*count;     // a table's scale size is signed
  return true;
}

// Writes zero elements of `width` bytes over the window of an array of `total` elements.
int WriteZeroWindow(void *out, int width, int total, int start, short count) {
  if (start < 0) return MUBE_TOO_LONG;
  int64_t end = count < 0 ? total : static_cast<int64_t>(start) + count;
  if (end > total) end = total;
  if (end > start) std::memset(out, 0, static_cast<size_t>((end - start) * width));
  return 1;
}

// Field 44: the opers are stored in 2 bytes and answered in 4. The whole field (count below
// 1) widens the values read: PitchAngle.num_tbls of them at most.
int ReadPitchOpers(OldMubeStruct *image, void *out, short index, int start, short count) {
  FieldBytes bytes;
  Locate(*image, 44, index, &bytes);
  std::vector<int16_t> values(static_cast<size_t>(bytes.length / 2) + 1);
  int status = read_zox_memory(image, values.data(), 44, index, start, count);
  if (status != 1) return status;
  int64_t widened = count;
  if (count < 1) {
    widened = (bytes.length - static_cast<int64_t>(start) * 2) / 2;
    int stated = 0;
    if (StatedCount(image, 44, index, &stated) && stated - start < widened) {
      widened = stated > start ? stated - start : 0;
    }
  }
  int32_t *longs = static_cast<int32_t *>(out);
  for (int64_t i = 0; i < widened; ++i) longs[i] = values[static_cast<size_t>(i)];
  return 1;
}

template <typename T>
int Answer(void *out, T value) {
  std::memcpy(out, &value, sizeof value);
  return 1;
}

}  // namespace

int read_zox_memory(OldMubeStruct *image, void *out, int field, short index, int start,
                    short count) {
  if (field < 0 || field > kLastField) return MUBE_NOT_FOUND;
  if (!image->loaded) return MUBE_EMPTY_FIELD;
  FieldBytes bytes;
  int status = Locate(*image, field, index, &bytes);
  if (status != 1) return status;

  int element = ElementSize(field);
  int text_width = HeaderTextWidth(field);
  int64_t first = static_cast<int64_t>(start) * element;
  if (text_width > 0) first += static_cast<int64_t>(index) * text_width;
  if (field == 66 && TableType(image, index) == 1) {
    element = text_width = kShortText;
    first = static_cast<int64_t>(start) * element;
  }
  if (start < 0 || first < 0 || first > bytes.length) return MUBE_TOO_LONG;

  int64_t size;
  if (count < 1) {
    if (bytes.length == 0 || first == bytes.length) return MUBE_EMPTY_FIELD;
    size = bytes.length - first;
    int stated = 0;
    if (IsScalar(field)) {
      size = text_width > 0 ? text_width : element;
      if (first + size > bytes.length) return MUBE_TOO_LONG;
    } else if (StatedCount(image, field, index, &stated) &&
               static_cast<int64_t>(stated - start) * element < size) {
      size = stated > start ? static_cast<int64_t>(stated - start) * element : 0;
    }
  } else {
    size = static_cast<int64_t>(count) * (text_width > 0 ? text_width : element);
    if (first + size > bytes.length) return MUBE_TOO_LONG;
  }

  const char *from = image->data.data() + bytes.begin + first;
  if (text_width == 0) {
    std::memcpy(out, from, static_cast<size_t>(size));
    return 1;
  }
  const char **texts = static_cast<const char **>(out);
  for (int64_t i = 0; i < size / text_width; ++i) texts[i] = from + i * text_width;
  return 1;
}

int ReadOldMUBE(OldMubeStruct *image, int from_disk, void *out, int field, short index, int start,
                short count) {
  if (from_disk) {
    std::cerr << "read_zox_disk no longer supported!!!\n";
    return MUBE_FROM_DISK;
  }
  if (field >= 0 && field <= kLastField && field != 44) {
    return read_zox_memory(image, out, field, index, start, count);
  }
  int total = 0;
  switch (field) {
    case 44:
      return ReadPitchOpers(image, out, index, start, count);
    case 72:
      return Answer(out, 2.1f);
    case 77:
    case 78:
    case 82:
    case 98:
    case 119:
      return Answer(out, '\0');
    case 79:
    case 80:
    case 81:
      return Answer(out, static_cast<char>(250));
    case 83:
    case 91:
    case 97:
    case 105:
    case 106:
    case 113:
    case 115:
    case 125:
      return Answer(out, int16_t{0});
    case 94:
    case 96:
    case 99:
    case 111:
      return Answer(out, int16_t{1});
    case 112:
      return Answer(out, '\1');
    case 93:
    case 95:
    case 108:
    case 109:
    case 114:
    case 116:
    case 117:
    case 126:
    case 127:
      return Answer(out, int32_t{0});
    case 89:
    case 90:
    case 92:
    case 107:
      return Answer(out, '\0');
    case 110:
    case 128: {
      int status = ReadCount(image, 18, 0, &total);
      return status != 1 ? status : WriteZeroWindow(out, 1, total, start, count);
    }
    case 118: {
      int status = ReadCount(image, 23, 0, &total);
      return status != 1 ? status : WriteZeroWindow(out, 4, total, start, count);
    }
    default:
      // 73..76, the source names the format has no place for, and unknown codes.
      return MUBE_NOT_FOUND;
  }
}
