// The questions the description fuzz targets ask of a parsed file.
#include "fuzz/desc_answers_fuzz.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "desc/kebo/kebo_codes.h"
#include "desc/kebo/kebo_read.h"
#include "desc/kebo/kebo_what_table.h"
#include "desc/mube/mube_cache.h"
#include "desc/mube/mube_fields.h"
#include "desc/mube/mube_text.h"

namespace {

// These are the data types asked, each with every what code and with numbers 0 and 1.
constexpr int kKeboDataTypes[] = {KDT_SENSOR,     KDT_SWEEP,       KDT_CAL,      KDT_MODE,
                                  KDT_DATA_QUAL,  KDT_PITCH_ANGLE, KDT_START_AZ, KDT_STOP_AZ,
                                  KDT_AVG_MASS,   KDT_AVG_PHI,     KDT_AVG_SCAN, KDT_AVG_THETA,
                                  KDT_AVG_CHARGE, KDT_SCAN,        KDT_GROUP,    KDT_UNIT,
                                  KDT_AVG,        KDT_BIN,         KDT_IMAGE,    KDT_MOMENTS};
constexpr size_t kTextSize = 33;   // a text answer's buffer
constexpr size_t kListLength = 5;  // elements of a list answer's buffer

// A KEBO answer of what into buffers of exactly the documented size.
void AskKebo(DataKey key, int type, int number, int what) {
  // A what code with no row, such as the codes just outside KW_FIRST..KW_LAST, is treated as an
  // int answer and gets a 4-byte buffer.
  const KeboWhatRow *row = KeboWhatRowOf(what);
  const KeboAnswer answer = row != nullptr ? row->answer : KA_INT;
  // The int32 size also stands for KA_INT and for any answer kind not listed below.
  size_t size = sizeof(int32_t);
  switch (answer) {
    case KA_FLOAT:
      size = sizeof(float);
      break;
    case KA_CHAR:
      size = 1;
      break;
    case KA_TEXT:
      size = kTextSize;
      break;
    case KA_INT_LIST:
      size = kListLength * sizeof(int32_t);
      break;
    case KA_CHAR_LIST:
      size = kListLength;
      break;
    case KA_TEXT_LIST:
      // The buffer holds kListLength KeboText slots, each filled below with its own kTextSize heap
      // text that stays alive in texts until ReadKebo returns.
      size = kListLength * sizeof(KeboText);
      break;
    default:
      break;
  }
  std::unique_ptr<char[]> out(new char[size]);
  std::vector<std::unique_ptr<char[]>> texts;
  if (answer == KA_TEXT_LIST) {
    KeboText *slots = reinterpret_cast<KeboText *>(out.get());
    for (size_t i = 0; i < kListLength; ++i) {
      texts.emplace_back(new char[kTextSize]);
      slots[i] = {texts.back().get(), kTextSize};
    }
  }
  ReadKebo(key, "", type, number, number, what, out.get(), size);
}

// Fields whose answer is a window of count elements (the per-element and whole-array readers).
constexpr int kWindowFields[] = {31, 45, 46, 47, 48, 49, 50, 51,  60,  61,
                                 62, 63, 64, 65, 66, 70, 71, 110, 118, 128};

// Linear search over the 20 window field codes.
bool IsWindow(int field) {
  return std::find(std::begin(kWindowFields), std::end(kWindowFields), field) !=
         std::end(kWindowFields);
}

// Bytes a MUBE answer of field takes for count elements.
size_t MubeAnswerBytes(int field, short count) {
  const MubeAnswer answer = MubeFieldAnswer(field);
  const size_t width = static_cast<size_t>(MubeAnswerWidth(answer));
  // Fields listed here return their own size before the width is looked at; for example, field 41
  // takes three int16 values, 6 bytes.
  switch (field) {
    case 5:
      return 1;
    case 41:
      return 3 * sizeof(int16_t);
    case 55:
    case 68:
      return 2;
    case 22:
    case 82:
    case 98:
    case 119:
      return 1;
    default:
      break;
  }
  // A zero-width answer still gets one byte, so the buffer is never empty.
  if (width == 0) return 1;
  // A window or list field takes width times count, for example 4-byte elements with count 3 give
  // 12 bytes; any other field takes one element whatever the count.
  if (IsWindow(field) || MubeAnswerIsList(answer)) return width * static_cast<size_t>(count);
  return width;
}

}  // namespace

void AskEveryKeboField(DataKey key) {
  for (int type : kKeboDataTypes) {
    for (int number = 0; number < 2; ++number) {
      // The loop runs from one below KW_FIRST to one above KW_LAST, so two codes outside the range
      // are asked too.
      for (int what = KW_FIRST - 1; what <= KW_LAST + 1; ++what) AskKebo(key, type, number, what);
    }
  }
}

void AskOneKeboField(DataKey key) { AskKebo(key, KDT_SENSOR, 0, KW_NAME); }

void AskEveryMubeField(DescStore *store) {
  // Field codes start at -1. Each field is asked at indexes 0 and 1, with counts 1 and 3 at starts
  // 0 and 2, which makes eight calls per field.
  for (int field = -1; field <= 129; ++field) {
    for (short index = 0; index < 2; ++index) {
      for (short count : {1, 3}) {
        for (int start : {0, 2}) {
          std::unique_ptr<char[]> out(new char[MubeAnswerBytes(field, count)]);
          ReadNewMUBE(store, out.get(), field, index, start, count);
        }
      }
    }
  }
  // Drops whatever mube_table_cache keeps for this store before the caller's store goes away.
  mube_table_cache.RemoveStore(store);
}
