// KEBO choice lists by query kind: what each kind lists for a source's choices, lists and names
// of any length, counts that the description cannot mean, and the failure messages.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "blocks/kebo_choices.h"
#include "blocks/zolk_hier.h"
#include "tests/blocks/source_tree.h"
#include "tools/fixtures/desc_text_writer.h"

namespace {

using namespace zolk::fixtures;

using Choices = std::vector<std::pair<std::string, int>>;

// Flattens the choices into (name, number) pairs so they compare against brace lists.
Choices Pairs(const KeboChoices &choices) {
  Choices pairs;
  for (const KeboChoice &choice : choices) pairs.emplace_back(choice.name, choice.number);
  return pairs;
}

// ABD: two sensors of group 0 (the first a QVT sensor with a sweep), a unit each, an
// averaging range, and the flags.
KeboInstrumentDesc Rich() {
  KeboInstrumentDesc abd;
  abd.vinst = "ABD";
  abd.data_type_mask = 0x18;
  abd.plot_avail_flag = 0x03;
  abd.group_names = {"Electrons"};
  KeboSensorDesc low;
  low.name = "E-low";
  low.component = "EL";
  low.group = 0;
  low.kebo_num = 10;
  low.mube_num = 7;
  low.source = 'S';
  low.qvt_filename = "abd.qvt";
  low.display_flag = 1;
  // Scan index 0 picks abd.scans[0]. Its energy unit (units_index 4, spacing 'V') is what KC_UNITS
  // lists for data type 2, as "Energy (eV) (Var. banded)".
  low.scan = 0;
  // Unit 3 is what KC_UNITS lists for data type 1, as "Counts per second (c/s)".
  low.unit_numbers = {3};
  KeboSensorDesc high = low;
  high.name = "E-high";
  high.component = "EH";
  high.kebo_num = 11;
  // With source 'V', KC_QVT answers {"", -1} for this sensor, while the 'S' sensor gives its file
  // name numbered 1.
  high.source = 'V';
  // A display flag of 0 keeps E-high out of KC_DISPLAY_SENSORS, which therefore lists only EL.
  high.display_flag = 0;
  abd.sensors = {low, high};
  KeboScanUnitDesc energy;
  energy.units_index = 4;
  energy.spacing = 'V';
  abd.scans = {KeboScanDesc{{}, {energy}}};
  KeboUnitDesc counts;
  counts.long_description = "Counts per second";
  counts.label = "c/s";
  KeboUnitDesc electronVolts;
  electronVolts.long_description = "Energy";
  electronVolts.label = "eV";
  abd.units = {{3, counts}, {4, electronVolts}};
  // KC_AVERAGING lists five entries that follow instrument_dep. charge_min and charge_max become
  // the KC_CHARGE_RANGE names "1.5" and "40000", numbered 0 and 1.
  abd.extra_fields = {IntField("instrument_dep", 0x14), FloatField("charge_min", 1.5f),
                      FloatField("charge_max", 40000.0f)};
  return abd;
}

// Each test starts from a fresh configuration, an empty KEBO cache and a new ABD source. TearDown
// deletes ABD's KEBO file, so a test that writes none sees no file.
class KeboChoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sourcetree::Fresh();
    NewSource();
  }
  void TearDown() override { sourcetree::RemoveKebo("ABD"); }

  // A new source of virtual instrument ABD, nothing chosen.
  void NewSource() {
    // reset frees any earlier source, so each call starts with nothing chosen.
    source.reset(ZolkSensorSourceFromStrHier(sourcetree::VirtualNode("INS", "ABD")));
  }
  // Sets only the item's value; its text is left as it was.
  void Choose(ZolkSensorItem item, int value) { source->items[item].value = value; }
  // Chooses the data type, sensor group, sensor component and calibration set.
  void ChooseSensor(int dataType, int group, int component, int set) {
    Choose(ZSS_DATA_TYPE, dataType);
    Choose(ZSS_SENSOR_GROUP, group);
    Choose(ZSS_SENSOR_COMPONENT, component);
    Choose(ZSS_CAL_SET, set);
  }

  // ZolkSetTrueSensor with what it printed.
  int SetTrueSensor(std::string *printed) {
    // Failures are printed to stdout, so output is captured in order to compare it.
    testing::internal::CaptureStdout();
    const int answer = ZolkSetTrueSensor(source.get());
    *printed = testing::internal::GetCapturedStdout();
    return answer;
  }

  // KeboGet of kind with what it printed.
  int Get(int kind, std::string *printed = nullptr) {
    testing::internal::CaptureStdout();
    // KeboGet fills choices and answers the number of choices, or a negative code on failure.
    const int answer = KeboGet(source.get(), kind, &choices);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return answer;
  }

  ZolkSensorSourcePtr source;
  KeboChoices choices;
};

TEST_F(KeboChoicesTest, EachKindListsItsChoices) {
  sourcetree::WriteKebo(Rich());
  Choose(ZSS_SENSOR_GROUP, 0);
  Choose(ZSS_SENSOR, 0);
  // For this kind the answer comes with no list: 2 here, and choices stays empty.
  EXPECT_EQ(Get(KC_PLOT_AVAIL), 2);
  EXPECT_TRUE(choices.empty());
  EXPECT_EQ(Get(KC_DATA_TYPES), 2);
  EXPECT_EQ(Pairs(choices), (Choices{{"Sensor", 1}, {"Sweep", 2}}));
  EXPECT_EQ(Get(KC_GROUP_SENSORS), 2);
  EXPECT_EQ(Pairs(choices), (Choices{{"E-low", 10}, {"E-high", 11}}));
  EXPECT_EQ(Get(KC_MUBE_SENSOR), 1);
  // The MUBE sensor choice has no name and carries the sensor's mube_num 7.
  EXPECT_EQ(Pairs(choices), (Choices{{"", 7}}));
  EXPECT_EQ(Get(KC_QVT), 1);
  EXPECT_EQ(Pairs(choices), (Choices{{"abd.qvt", 1}}));
  Choose(ZSS_DATA_TYPE, 1);
  EXPECT_EQ(Get(KC_UNITS), 1);
  EXPECT_EQ(Pairs(choices), (Choices{{"Counts per second (c/s)", 3}}));
  Choose(ZSS_DATA_TYPE, 2);
  EXPECT_EQ(Get(KC_UNITS), 1);
  EXPECT_EQ(Pairs(choices), (Choices{{"Energy (eV) (Var. banded)", 4}}));
  // The averaging list has five entries, some of them unnamed with number 0.
  EXPECT_EQ(Get(KC_AVERAGING), 5);
  EXPECT_EQ(Pairs(choices),
            (Choices{{"CHARGE", 1}, {"", 0}, {"PHI", 1}, {"", 0}, {"", 0}}));  // 0x14
  EXPECT_EQ(Get(KC_CHARGE_RANGE), 2);
  EXPECT_EQ(Pairs(choices), (Choices{{"1.5", 0}, {"40000", 1}}));
  EXPECT_EQ(Get(KC_DISPLAY_SENSORS), 1);
  EXPECT_EQ(Pairs(choices), (Choices{{"EL", 0}}));
  EXPECT_EQ(Get(KC_GROUPS), 1);
  EXPECT_EQ(Pairs(choices), (Choices{{"Electrons", 0}}));
  EXPECT_EQ(Get(KC_COMPONENTS), 2);
  EXPECT_EQ(Pairs(choices), (Choices{{"EL", 0}, {"EH", 1}}));

  // Switching to sensor 1, the 'V' source sensor, changes what KC_QVT answers.
  Choose(ZSS_SENSOR, 1);
  EXPECT_EQ(Get(KC_QVT), 1);
  EXPECT_EQ(Pairs(choices), (Choices{{"", -1}}));  // source flag 'V'

  std::string printed;
  // 7 is not a kind KeboGet knows: it answers 0, prints the kind and leaves choices empty.
  EXPECT_EQ(Get(7, &printed), 0);
  EXPECT_EQ(printed, "Unknown What 7\n");
  EXPECT_TRUE(choices.empty());
}

// 300 group names, each over 150 characters, all come back whole and in order, numbered by their
// index.
TEST_F(KeboChoicesTest, ListsAndNamesHaveNoFixedLimits) {
  KeboInstrumentDesc abd = Rich();
  abd.group_names.clear();
  for (int i = 0; i < 300; ++i)
    abd.group_names.push_back(std::string(150, static_cast<char>('a' + i % 26)) +
                              std::to_string(i));
  sourcetree::WriteKebo(abd);
  ASSERT_EQ(Get(KC_GROUPS), 300);
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(choices[i].name, abd.group_names[i]);
    EXPECT_EQ(choices[i].number, i);
  }
}

// One 20000-character name with num_groups 20000 still gives 20000 choices; the unnamed ones are
// empty.
TEST_F(KeboChoicesTest, ALongNameUnderALargeCountDoesNotSizeEveryName) {
  // 20000 groups declared, one name of 20000 characters: a list that gave every slot the
  // longest name's room would take over a gigabyte.
  const int kCount = 20000;
  KeboInstrumentDesc abd = Rich();
  abd.group_names = {std::string(kCount, 'g')};
  abd.num_groups = kCount;
  sourcetree::WriteKebo(abd);
  struct rusage before, after;
  // ru_maxrss is the peak resident size in kilobytes, so the bound 256 * 1024 allows 256 MiB of
  // growth across the call.
  getrusage(RUSAGE_SELF, &before);
  ASSERT_EQ(Get(KC_GROUPS), kCount);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(choices[0].name, abd.group_names[0]);
  EXPECT_EQ(choices[kCount - 1].name, "");  // declared, not named
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "KB more at the peak";
}

// A group count of -3 or 1000000 makes KC_GROUPS fail with -509 and the Number of Groups message.
TEST_F(KeboChoicesTest, CountsTheDescriptionCannotMeanFailWithTheirMessage) {
  for (int count : {-3, 1000000}) {
    KeboInstrumentDesc abd = Rich();
    abd.num_groups = count;
    sourcetree::WriteKebo(abd);
    // The description is rewritten, so Fresh empties the KEBO cache to make the new file the one
    // that is read.
    sourcetree::Fresh();
    std::string printed;
    EXPECT_EQ(Get(KC_GROUPS, &printed), -509) << count;
    EXPECT_TRUE(choices.empty());
    // rfind(..., 0) == 0 checks that the output starts with the message.
    EXPECT_EQ(printed.rfind("KEBO: format error: Number of Groups --> ", 0), 0u) << printed;
  }

  // A calibration set based on sensor 0 whose group 5 has no name makes KC_CAL_GROUPS fail with
  // -526.
  KeboInstrumentDesc abd = Rich();
  abd.cal_sets = {zolk::fixtures::KeboItemDesc{}};
  abd.cal_sets[0].based_on_sensors = {0};
  abd.cal_sets[0].number_cal_sensors = 1;
  abd.sensors[0].group = 5;  // a group without a name
  sourcetree::WriteKebo(abd);
  sourcetree::Fresh();
  Choose(ZSS_CAL_SET, 0);
  std::string printed;
  EXPECT_EQ(Get(KC_CAL_GROUPS, &printed), -526);
  EXPECT_EQ(printed.rfind("KEBO: format error: Group Number --> ", 0), 0u) << printed;
}

// ABD with its sensors' KEBO numbers equal to their record numbers, as the conversion reads
// them: group 0 holds sensors 1 and 2 (sensor 2 a QVT sensor), group 1 sensors 0 and 3; two
// calibration sets and two modes.
KeboInstrumentDesc Resolvable() {
  KeboInstrumentDesc abd;
  abd.vinst = "ABD";
  abd.group_names = {"Electrons", "Ions"};
  const struct {
    const char *name;
    int group;
    char source;
  } sensors[] = {{"I-low", 1, 'V'}, {"E-low", 0, 'V'}, {"E-high", 0, 'S'}, {"I-high", 1, 's'}};
  for (int n = 0; n < 4; ++n) {
    KeboSensorDesc sensor;
    sensor.name = sensors[n].name;
    // Component names are the first letter plus the record number: I0, E1, E2, I3.
    sensor.component = std::string(sensors[n].name).substr(0, 1) + std::to_string(n);
    sensor.group = sensors[n].group;
    sensor.kebo_num = n;
    // MUBE numbers are 20 + n for sensors, 40 + n for sets and 50 + n for modes, so each answer
    // below shows which record was chosen.
    sensor.mube_num = 20 + n;
    sensor.source = sensors[n].source;
    sensor.qvt_filename = std::string(sensors[n].name) + ".qvt";
    abd.sensors.push_back(sensor);
  }
  for (int n = 0; n < 2; ++n) {
    KeboItemDesc set;
    set.name = "Set" + std::to_string(n);
    set.kebo_num = n;
    set.mube_num = 40 + n;
    abd.cal_sets.push_back(set);
    KeboItemDesc mode;
    mode.name = "Mode" + std::to_string(n);
    mode.kebo_num = n;
    mode.mube_num = 50 + n;
    abd.modes.push_back(mode);
  }
  return abd;
}

// A component is a position within its group's sensors in record order. Group 0 component 1 is
// sensor 2 (E-high, MUBE 22); group 1 component 1 is sensor 3 (I-high, MUBE 23).
TEST_F(KeboChoicesTest, TrueSensorOfTheChoices) {
  sourcetree::WriteKebo(Resolvable());
  struct Case {
    const char *what;
    int dataType, group, component, set;
    int answer;
    int sensor;
    const char *sensorName;
    int qvt;
    const char *qvtFile;
  };
  // Calibration data answers the set's MUBE number (set 1 gives 41) and still resolves the sensor.
  // Mode data answers only the mode's MUBE 51; sensor and QVT stay -1.
  const Case cases[] = {
      {"sensor data", 1, 0, 1, -1, 22, 2, "E-high", 1, "E-high.qvt"},
      {"a sensor of no QVT file", 1, 0, 0, -1, 21, 1, "E-low", -1, ""},
      {"lower-case QVT flag", 5, 1, 1, -1, 23, 3, "I-high", 1, "I-high.qvt"},
      {"calibration data: the set's number", 3, 1, 0, 1, 41, 0, "I-low", -1, ""},
      {"mode data: the mode's number only", 4, -1, -1, 1, 51, -1, "", -1, ""},
  };
  for (const Case &c : cases) {
    NewSource();
    ChooseSensor(c.dataType, c.group, c.component, c.set);
    std::string printed;
    EXPECT_EQ(SetTrueSensor(&printed), c.answer) << c.what;
    // A resolved sensor prints nothing.
    EXPECT_EQ(printed, "") << c.what;
    EXPECT_EQ(source->items[ZSS_SENSOR].value, c.sensor) << c.what;
    EXPECT_STREQ(source->items[ZSS_SENSOR].text, c.sensorName) << c.what;
    EXPECT_EQ(source->items[ZSS_QVT].value, c.qvt) << c.what;
    EXPECT_STREQ(source->items[ZSS_QVT].text, c.qvtFile) << c.what;
    // The chosen group and set are kept as given.
    EXPECT_EQ(source->items[ZSS_SENSOR_GROUP].value, c.group) << c.what;
    EXPECT_EQ(source->items[ZSS_CAL_SET].value, c.set) << c.what;
  }
}

// The cases run in order: the first runs with no ABD file, before any case writes one.
TEST_F(KeboChoicesTest, TrueSensorFailuresPrintAndAnswerTheCode) {
  struct Case {
    const char *what;
    bool written;
    int dataType, group, component, set;
    int answer;
    const char *text;
  };
  const Case cases[] = {
      {"no KEBO file", false, 1, 0, 0, -1, -588, "KEBO: Can't find KEBO file!"},
      {"a component beyond the group", true, 1, 0, 2, -1, -589,
       "KEBO: Can't find KEBO sensor number!"},
      {"no component chosen", true, 1, 0, -1, -1, -589, "KEBO: Can't find KEBO sensor number!"},
      {"a calibration set the file lacks", true, 3, 0, 0, 7, -590, "KEBO: Can't find MUBE number!"},
  };
  for (const Case &c : cases) {
    // Fresh comes after the write so the cache cannot answer from an earlier read.
    if (c.written) sourcetree::WriteKebo(Resolvable());
    sourcetree::Fresh();
    NewSource();
    ChooseSensor(c.dataType, c.group, c.component, c.set);
    std::string printed;
    EXPECT_EQ(SetTrueSensor(&printed), c.answer) << c.what;
    EXPECT_EQ(printed.rfind(c.text, 0), 0u) << c.what << ": " << printed;
  }
}

// SetChoiceStr points each name slot at its 100-byte part of one buffer. The extra null slot shows
// that it writes no pointer past kChoiceSlots.
TEST(KeboChoiceBuffers, SetChoiceStrCutsOneBufferIntoNameSlots) {
  std::vector<char> buffer(kChoiceSlots * kChoiceNameBytes);
  std::vector<char *> names(kChoiceSlots + 1, nullptr);
  SetChoiceStr(buffer.data(), names.data());
  for (int i = 0; i < kChoiceSlots; ++i) ASSERT_EQ(names[i], buffer.data() + 100 * i) << i;
  EXPECT_EQ(names[kChoiceSlots], nullptr) << "one slot too many";
  // The last slot ends with the buffer.
  EXPECT_EQ(names[kChoiceSlots - 1] + kChoiceNameBytes, buffer.data() + buffer.size());
}

// No test body here writes ABD, and TearDown of earlier tests deletes the file, so KeboGet finds
// no KEBO file.
TEST_F(KeboChoicesTest, FailuresPrintTheKeboTextAndAnswerTheCode) {
  std::string printed;
  EXPECT_EQ(Get(KC_DATA_TYPES, &printed), -588);  // no KEBO file for ABD
  EXPECT_EQ(printed.rfind("KEBO: Can't find KEBO file! --> ", 0), 0u) << printed;

  testing::internal::CaptureStdout();
  // An unknown code prints a message and answers -999; a known code prints its text and is
  // answered unchanged.
  EXPECT_EQ(KeboGetError(0), -999);
  EXPECT_EQ(KeboGetError(-596), -596);
  printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("KEBO: Unknown error code 0"), std::string::npos) << printed;
  EXPECT_NE(printed.find("KEBO: Can't find names you need!"), std::string::npos) << printed;
}

}  // namespace
