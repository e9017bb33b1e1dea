// ReadKebo against one rich instrument: a table of (what, type, number, sub-number) queries
// with their answers rendered as text, then the answer types, buffer capacities and the cases
// that need a file of their own.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "desc/kebo/kebo_read.h"
#include "desc/kebo/kebo_what_table.h"
#include "tests/desc/kebo/kebo_test_support.h"

namespace {

using kebo_test::KeboInstallation;
using kebo_test::RichInstrument;
using zolk::fixtures::KeboInstrumentDesc;

// Each list buffer holds 16 entries, and longer answers are cut to that. The sentinels mark
// entries the answer did not write, so rendering stops at the first INT_MIN or '~'. An answer that
// contained either value would render short.
constexpr int kListRoom = 16;
constexpr int kIntSentinel = INT_MIN;
constexpr char kCharSentinel = '~';

// Answers a query with roomy buffers and renders the answer by the what code's type: a number,
// 'c', "text", {list}, or the status when it is not 1.
std::string Render(DataKey key, int what, int type, int number, int sub) {
  // A what code missing from the table is treated as an int answer, so the call is still made and
  // its status shows up, as for codes 95 and 999.
  const KeboWhatRow *row = KeboWhatRowOf(what);
  const KeboAnswer answer = row != nullptr ? row->answer : KA_INT;
  std::vector<int> ints(kListRoom, kIntSentinel);
  std::vector<char> chars(kListRoom, kCharSentinel);
  std::vector<std::vector<char>> texts(kListRoom, std::vector<char>(64, '\x01'));
  std::vector<KeboText> slots;
  for (auto &text : texts) slots.push_back({text.data(), text.size()});
  float number_out = 0.0f;

  // Sizes are in bytes. The char buffers are one byte per entry, a text answer gets one 64-byte
  // slot, and a text list gets all 16 KeboText slots.
  void *out = ints.data();
  size_t size = ints.size() * sizeof(int);
  if (answer == KA_FLOAT) out = &number_out, size = sizeof number_out;
  if (answer == KA_CHAR || answer == KA_CHAR_LIST) out = chars.data(), size = chars.size();
  if (answer == KA_TEXT) out = texts[0].data(), size = texts[0].size();
  if (answer == KA_TEXT_LIST) out = slots.data(), size = slots.size() * sizeof(KeboText);

  const int status = ReadKebo(key, "", type, number, sub, what, out, size);
  // Any status but 1 is rendered as its number, which is why the error rows expect strings such as
  // "-549".
  if (status != 1) return std::to_string(status);
  std::string rendered;
  // `each` returns false at the first untouched entry, which ends the list early. The first entry
  // gets no comma.
  auto list = [&](auto each) {
    rendered = "{";
    for (int i = 0; i < kListRoom && each(i, i == 0 ? "" : ","); ++i) {
    }
    rendered += "}";
  };
  switch (answer) {
    case KA_FLOAT:
      rendered = std::to_string(number_out);
      break;
    case KA_INT:
      rendered = std::to_string(ints[0]);
      break;
    case KA_CHAR:
      rendered = std::string("'") + chars[0] + "'";
      break;
    case KA_TEXT:
      rendered = "\"" + std::string(texts[0].data()) + "\"";
      break;
    case KA_INT_LIST:
      list([&](int i, const char *comma) {
        if (ints[i] == kIntSentinel) return false;
        rendered += comma + std::to_string(ints[i]);
        return true;
      });
      break;
    case KA_CHAR_LIST:
      list([&](int i, const char *comma) {
        if (chars[i] == kCharSentinel) return false;
        // A written '\0' renders as 0 so that it stays apart from the '~' sentinel.
        rendered += comma + (chars[i] == '\0' ? std::string("0") : std::string(1, chars[i]));
        return true;
      });
      break;
    case KA_TEXT_LIST:
      list([&](int i, const char *comma) {
        // Text slots start filled with byte 1. A slot whose first byte is still 1 was not written
        // and ends the list.
        if (texts[i][0] == '\x01') return false;
        rendered += comma + ("\"" + std::string(texts[i].data()) + "\"");
        return true;
      });
      break;
  }
  return rendered;
}

// One row of the query table: the four arguments passed to ReadKebo, the rendering expected back,
// and `about`, which names the case in failure messages.
struct Query {
  int what, type, number, sub;
  const char *expected;
  const char *about;
};

// Rows use raw what codes and type numbers. Each row's `about` text says what it checks against
// RichInstrument's values.
const Query kQueries[] = {
    // Common fields ignore the data type and the numbers.
    {6, 1, 0, 0, "\"RICH1\"", "vinst with a sensor type"},
    {6, 0, 7, 7, "\"RICH1\"", "vinst with no record type"},
    {0, 2, 5, 5, "2.500000", "version"},
    {7, 3, 0, 0, "31", "data type mask"},
    // Record fields.
    {21, 1, 2, 0, "\"He++\"", "sensor name"},
    {19, 1, 0, 0, "{0,1}", "a sensor's unit numbers: every stored value"},
    {24, 1, 0, 0, "4", "number of sensors"},
    {8, 4, 1, 0, "51", "kebo number of a mode"},
    // Unit fields: the sub-number is the unit; the record falls back to the unit record.
    {39, 1, 3, 2, "\"cm^-3\"", "unit fallback: the sensor number plays no part"},
    {39, 102, 3, 0, "\"counts\"", "unit record: sub-number, not number"},
    {41, 115, 0, 1, "101", "moments fall back to the unit record"},
    // Type 2: "number" is the sensor for the list queries, the scan for the single fields.
    {17, 2, 0, 0, "3", "sweep of sensor 0 (scan 1) has 3 units"},
    {17, 99, 0, 0, "1", "scan 0 has 1 unit"},
    {19, 2, 0, 0, "{0,1,3}", "units of sensor 0's sweep"},
    {18, 2, 1, 2, "3", "units_index of scan 1, unit 2"},
    {49, 2, 99, 0, "{4,0,6}", "var units: sensor from the sub-number, absent gives 0"},
    {53, 99, 1, 0, "{L,G,L}", "unit formats of scan 1"},
    {79, 2, 0, 0, "9", "scan QVT sensor of sensor 0's sweep, unit 0"},
    // Other list routing.
    {13, 0, 0, 0, "{\"H+\",\"He++\"}", "names of stated group 0"},
    {26, 0, 1, 0, "2", "derived group 1 has 2 sensors"},
    {23, 1, 0, 0, "{\"H+\",\"e-\",\"He++\",\"O+\"}", "names of every sensor"},
    {23, 101, 0, 0, "{\"Ions\",\"Electrons\",\"Misc\"}", "group names: a field, no list query"},
    {77, 4, 7, 0, "{50,51}", "kebo numbers of every mode, whatever the group"},
    {25, 3, 0, 0, "4", "calibration set for every sensor"},
    {82, 3, 1, 0, "'V'", "calibration source flag defaults"},
    {82, 1, 0, 0, "'S'", "sensor source flag"},
    {90, 4, 0, 0, "'n'", "flow indicator"},
    {44, 0, 0, 0, "3", "bin index of sensor 0"},
    {29, 11, 0, 0, "1.000000", "mass range minimum"},
    {24, 114, 8, 0, "2", "image record 8 is allowed"},
    // Errors: the record decides before the field.
    {24, 114, 9, 0, "-586", "image record above 8"},
    {999, 114, 9, 0, "-586", "image record is checked before the code"},
    {29, 112, 0, 0, "-548", "min/max of the common averaging record"},
    {50, 13, 0, 0, "-548", "no averaging field"},
    {50, 101, 0, 0, "-549", "no group field"},
    {11, 1, 0, 0, "-549", "neither a sensor nor a unit field"},
    {95, 0, 0, 0, "-549", "what code out of range"},
    {23, 5, 0, 0, "-549", "data quality has no count"},
    // Absent keys give the code of their row.
    {29, 13, 0, 0, "-516", "no scan_min"},
    {24, 0, 0, 0, "-593", "no record path"},
    {11, 0, 0, 0, "-562", "char code without a field"},
    {12, 1, 1, 0, "-561", "no qvt file name"},
    {82, 1, 3, 0, "-601", "no sensor source flag"},
    {65, 114, 0, 0, "-585", "no image bin type"},
    {76, 114, 0, 0, "-587", "no image storage"},
    {19, 99, 2, 0, "-558", "scan 2's unit 1 has no units_index"},
};

class KeboReadTest : public testing::Test {
 protected:
  KeboInstallation installation_;
};

// Every row runs against the same loaded instrument, and a failing row reports its arguments and
// its `about` text.
TEST_F(KeboReadTest, AnswersTheQueryTable) {
  const DataKey key = installation_.Add(RichInstrument());
  for (const Query &q : kQueries) {
    EXPECT_EQ(Render(key, q.what, q.type, q.number, q.sub), q.expected)
        << "what " << q.what << " type " << q.type << " number " << q.number << " sub " << q.sub
        << ": " << q.about;
  }
}

TEST_F(KeboReadTest, CutsTextsAndListsToTheCallersBuffer) {
  const DataKey key = installation_.Add(RichInstrument());
  char label[4];
  // A 4-byte buffer takes "cou", three characters of "counts" and the terminator.
  EXPECT_EQ(ReadKebo(key, "", KDT_UNIT, 0, 0, KW_UNIT_LABEL, label, sizeof label), 1);
  EXPECT_STREQ(label, "cou");

  int units[3] = {-7, -7, -7};
  // A size of one int allows a single unit number, 0, so the second slot keeps -7.
  EXPECT_EQ(ReadKebo(key, "", KDT_SENSOR, 0, 0, KW_UNIT_NUMBERS, units, sizeof(int)), 1);
  EXPECT_EQ(units[0], 0);
  EXPECT_EQ(units[1], -7);

  char a[8], b[3], c[8] = "keep";
  KeboText names[3] = {{a, sizeof a}, {b, sizeof b}, {c, sizeof c}};
  // The size allows two slots, so the third slot keeps "keep". Slot b has 3 bytes, which cuts
  // "Electrons" to "El".
  EXPECT_EQ(ReadKebo(key, "", KDT_GROUP, 0, 0, KW_NAMES, names, 2 * sizeof(KeboText)), 1);
  EXPECT_STREQ(a, "Ions");
  EXPECT_STREQ(b, "El");
  EXPECT_STREQ(c, "keep");

  char formats[2] = {'x', 'x'};
  // One byte of room takes only scan 1's first format, 'L'.
  EXPECT_EQ(ReadKebo(key, "", KDT_SCAN, 1, 0, KW_UNIT_FMTS, formats, 1), 1);
  EXPECT_EQ(formats[0], 'L');
  EXPECT_EQ(formats[1], 'x');
}

// An int answer does not fit in 2 bytes, and a name does not fit in 0, so each call fails with
// -549. The buffer is not touched.
TEST_F(KeboReadTest, RefusesABufferThatCannotHoldAScalar) {
  const DataKey key = installation_.Add(RichInstrument());
  char small[2] = {'x', 'x'};
  EXPECT_EQ(ReadKebo(key, "", KDT_SENSOR, 0, 0, KW_COUNT, small, sizeof small), -549);
  EXPECT_EQ(ReadKebo(key, "", KDT_SENSOR, 0, 0, KW_GROUP_NUM_SENSORS, small, sizeof small), -549);
  EXPECT_EQ(ReadKebo(key, "", KDT_SENSOR, 0, 0, KW_NAME, small, 0), -549);
  EXPECT_EQ(small[0], 'x');
}

// An int stored where a float is asked for is converted (3 becomes 3.0), and a float stored where
// an int is asked for is truncated (6.75 becomes 6). An int stored where text is asked for is not
// converted and fails with -503. A string stored for a char flag gives its first character, 'y'
// from "yes".
TEST_F(KeboReadTest, ConvertsNumbersAndTreatsOtherMismatchesAsAbsent) {
  KeboInstrumentDesc in;
  in.vinst = "MIX";
  in.extra_fields = {zolk::fixtures::IntField("version", 3),
                     zolk::fixtures::IntField("institution", 1),
                     zolk::fixtures::FloatField("data_type_mask", 6.75f),
                     zolk::fixtures::StringField("flow_into", "yes")};
  const DataKey key = installation_.Add(in);
  float version = 0;
  EXPECT_EQ(ReadKebo(key, "", 0, 0, 0, KW_VERSION, &version, sizeof version), 1);
  EXPECT_EQ(version, 3.0f);
  int mask = 0;
  EXPECT_EQ(ReadKebo(key, "", 0, 0, 0, KW_DATA_TYPE_MASK, &mask, sizeof mask), 1);
  EXPECT_EQ(mask, 6);
  char institution[8];
  EXPECT_EQ(ReadKebo(key, "", 0, 0, 0, KW_INSTITUTION, institution, sizeof institution), -503);
  char flow = 0;
  EXPECT_EQ(ReadNewKebo(key, "", 0, 0, 0, KW_FLOW_INTO, &flow, sizeof flow), 1);
  EXPECT_EQ(flow, 'y');
}

// A file written for "OTHER" is moved onto the path of RICH1's key. The cache then finds a block
// name that does not match the key's vinst and answers -508.
TEST_F(KeboReadTest, AFileWithAnotherBlockNameAnswersAbsentCodes) {
  KeboInstrumentDesc in = RichInstrument();
  const DataKey key = installation_.Add(in);
  in.vinst = "OTHER";
  zolk::fixtures::WriteKeboInstrument(installation_.home(), in);
  std::rename(zolk::fixtures::KeboInstrumentPath(installation_.home(), "OTHER").c_str(),
              installation_.PathOf(key).c_str());
  char vinst[16];
  EXPECT_EQ(ReadKebo(key, "", 1, 0, 0, KW_VINST, vinst, sizeof vinst), -508);
}

// With no file, both the plain count query and the group count query pass the loader's -588 back
// unchanged. The loader's printed output is captured.
TEST_F(KeboReadTest, PassesTheLoadersCodesOn) {
  const DataKey key = installation_.AddWithoutFile("NOFILE");
  int count = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadKebo(key, "", KDT_SENSOR, 0, 0, KW_COUNT, &count, sizeof count), -588);
  EXPECT_EQ(ReadKebo(key, "", KDT_SENSOR, 0, 0, KW_GROUP_NUM_SENSORS, &count, sizeof count), -588);
  testing::internal::GetCapturedStdout();
}

}  // namespace
