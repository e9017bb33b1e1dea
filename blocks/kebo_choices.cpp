// KEBO choice lists: each query kind composed of ReadKebo reads, sized by the counts the
// description gives (checked first) and by the texts it holds.
#include "blocks/kebo_choices.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "desc/kebo/kebo_cache.h"
#include "desc/kebo/kebo_read.h"

namespace {

// KEBO codes of counts and group numbers the description gives but cannot mean.
enum {
  // Failure codes raised here rather than by ReadKebo. They go through KeboGetError, which prints
  // their text and passes them back.
  kNoKeboSensor = -589,     // "Can't find KEBO sensor number!"
  kBadGroupCount = -509,    // "Number of Groups"
  kBadSensorCount = -523,   // "Number of Sensors"
  kBadGroupNumber = -526,   // "Group Number"
  kBadCalSetCount = -529,   // "Number of Cal Sets"
  kBadUnitCount = -538,     // "Number of Units"
  kBadModeCount = -554,     // "Number of Modes"
  kBadCalSensorList = -556  // "Cal Numbers"
};

// Room for a text at the first read; a text that fills it is read again with twice its room.
constexpr size_t kFirstTextRoom = 64;

// Passed as the number or sub-number of queries that address the whole data type rather than one
// record.
constexpr int kNoNumber = -1;  // a record number or sub-number the query does not need

// The bytes of the KEBO file the last read used: no count in it can be larger.
long long KeboFileBytes() {
  struct stat status;
  const char *path = KeboCurrentPath();
  // Without a path, or when stat fails, the limit is 0. Count then rejects every positive count
  // and accepts only 0.
  if (path == nullptr || stat(path, &status) != 0) return 0;
  return status.st_size;
}

// strnlen answers room when no NUL lies within it. With room 64, a 63-character text counts as
// filling it, while a 62-character one does not. A text of exactly 63 characters is therefore read
// again at 128 even though it fit.
bool FillsRoom(const char *text, size_t room) { return strnlen(text, room) + 1 >= room; }

// Reads of one data key's KEBO description; each answers KEBO_OK or the failure code.
class KeboQuery {
 public:
  explicit KeboQuery(DataKey key) : key_(key) {}

  template <typename T>
  int Scalar(int dataType, int number, int what, T *value, int subNumber = kNoNumber) const {
    // sizeof(T) tells ReadKebo how much room value has.
    return ReadKebo(key_, "", dataType, number, subNumber, what, value, sizeof(T));
  }

  // A count that lists must be sized by: badCode when it is negative or larger than the file.
  int Count(int dataType, int number, int what, int badCode, int *count) const {
    // Example: a count of -3, or one larger than the file's byte size, answers badCode even though
    // the read succeeded. *count still holds the value read.
    const int status = Scalar(dataType, number, what, count);
    if (status != KEBO_OK) return status;
    return *count >= 0 && *count <= KeboFileBytes() ? KEBO_OK : badCode;
  }

  // The whole text, however long.
  int Text(int dataType, int number, int what, std::string *text, int subNumber = kNoNumber) const {
    // Tries rooms of 64, 128, 256 and so on. Each buffer starts zeroed, so a short answer is
    // terminated. The loop ends only on a failed read or a text that does not fill its room.
    for (size_t room = kFirstTextRoom;; room *= 2) {
      std::vector<char> buffer(room, '\0');
      const int status = ReadKebo(key_, "", dataType, number, subNumber, what, buffer.data(), room);
      if (status != KEBO_OK) return status;
      if (!FillsRoom(buffer.data(), room)) {
        text->assign(buffer.data());
        return KEBO_OK;
      }
    }
  }

  // count values of a list answer (ints or chars).
  template <typename T>
  int List(int dataType, int number, int what, int count, std::vector<T> *values) const {
    // count default values; a count of 0 skips the read. Count bounds count by the file size,
    // which limits this allocation.
    values->assign(count, T());
    if (count == 0) return KEBO_OK;
    return ReadKebo(key_, "", dataType, number, kNoNumber, what, values->data(),
                    values->size() * sizeof(T));
  }

  // count whole texts of a text-list answer. Only the slots whose texts filled them are read
  // again with twice their room, so the storage stays near the texts' own length however
  // many slots the count asks for.
  int Texts(int dataType, int number, int what, int count, std::vector<std::string> *texts) const {
    texts->clear();
    if (count == 0) return KEBO_OK;
    // Each slot keeps its own room, so only long texts grow.
    std::vector<size_t> rooms(count, kFirstTextRoom);
    for (;;) {
      // All slots share one storage block laid end to end. With rooms {64, 128, 64}, the slots
      // start at 0, 64 and 192 in 256 bytes. The block is rebuilt each round, so the slot pointers
      // are rebuilt with it.
      std::vector<char> storage(std::accumulate(rooms.begin(), rooms.end(), size_t{0}), '\0');
      std::vector<KeboText> slots(count);
      for (size_t i = 0, start = 0; i < slots.size(); start += rooms[i], ++i)
        slots[i] = {&storage[start], rooms[i]};
      const int status = ReadKebo(key_, "", dataType, number, kNoNumber, what, slots.data(),
                                  slots.size() * sizeof(KeboText));
      if (status != KEBO_OK) return status;
      // Every slot that filled its room doubles it, and the next round reads all slots again.
      bool cut = false;
      for (size_t i = 0; i < slots.size(); ++i) {
        if (FillsRoom(slots[i].text, rooms[i])) {
          rooms[i] *= 2;
          cut = true;
        }
      }
      if (!cut) {
        for (const KeboText &slot : slots) texts->emplace_back(slot.text);
        return KEBO_OK;
      }
    }
  }

 private:
  DataKey key_;
};

// items is indexed by the ZolkSensorItem value.
int ValueOf(const ZolkSensorSource &source, ZolkSensorItem item) {
  return source.items[item].value;
}

// --- One function per query kind: fill *choices and answer KEBO_OK or a failure code. ---------

int PlotAvailable(const KeboQuery &kebo, int *flag) {
  // The flag is masked even when the read failed. KeboGet uses it only on success, so the answer
  // is 0 or 2.
  const int status = kebo.Scalar(KDT_SENSOR, kNoNumber, KW_PLOT_AVAIL_FLAG, flag);
  *flag &= 0x02;
  return status;
}

int DataTypes(const KeboQuery &kebo, KeboChoices *choices) {
  static const struct {
    int bit;
    int type;
    const char *name;
  } kTypes[] = {{0x10, KDT_SENSOR, "Sensor"},
                {0x08, KDT_SWEEP, "Sweep"},
                {0x04, KDT_CAL, "Calibration"},
                {0x02, KDT_MODE, "Mode"},
                {0x01, KDT_DATA_QUAL, "Quality"},
                {0x20, KDT_PITCH_ANGLE, "Pitch Angle"},
                {0x40, KDT_START_AZ, "Start Spin Angle"},
                {0x80, KDT_STOP_AZ, "Stop Spin Angle"}};
  int mask = 0;
  const int status = kebo.Scalar(KDT_SENSOR, kNoNumber, KW_DATA_TYPE_MASK, &mask);
  if (status != KEBO_OK) return status;
  // Choices follow the kTypes order, not the bit order. For example, mask 0x31 lists Sensor,
  // Quality and Pitch Angle.
  for (const auto &type : kTypes)
    if (mask & type.bit) choices->push_back({type.name, type.type});
  return KEBO_OK;
}

// The names of a group's members by what (10 components, 13 sensor names), in group order.
int GroupTexts(const KeboQuery &kebo, int group, int what, std::vector<std::string> *texts) {
  int count = 0;
  // The group's member count is checked against the file size before it sizes the text list.
  const int status = kebo.Count(KDT_GROUP, group, KW_GROUP_NUM_SENSORS, kBadSensorCount, &count);
  if (status != KEBO_OK) return status;
  return kebo.Texts(KDT_GROUP, group, what, count, texts);
}

int GroupSensors(const KeboQuery &kebo, const ZolkSensorSource &source, KeboChoices *choices) {
  const int group = ValueOf(source, ZSS_SENSOR_GROUP);
  std::vector<std::string> names;
  std::vector<int> numbers;
  int status = GroupTexts(kebo, group, KW_GROUP_SENSOR_NAMES, &names);
  if (status == KEBO_OK)
    status = kebo.List(KDT_GROUP, group, KW_DT_KEBO_NUMS, static_cast<int>(names.size()), &numbers);
  if (status != KEBO_OK) return status;
  for (size_t i = 0; i < names.size(); ++i) choices->push_back({names[i], numbers[i]});
  return KEBO_OK;
}

int MubeSensor(const KeboQuery &kebo, const ZolkSensorSource &source, KeboChoices *choices) {
  int number = 0;
  const int status = kebo.Scalar(KDT_SENSOR, ValueOf(source, ZSS_SENSOR), KW_MUBE_NUM, &number);
  // A single choice with an empty name carries the MUBE number.
  if (status == KEBO_OK) choices->push_back({"", number});
  return status;
}

int QvtFile(const KeboQuery &kebo, const ZolkSensorSource &source, KeboChoices *choices) {
  const int sensor = ValueOf(source, ZSS_SENSOR);
  char flag = 0;
  int status = kebo.Scalar(KDT_SENSOR, sensor, KW_SOURCE, &flag);
  if (status != KEBO_OK) return status;
  // Any flag other than 'S' or 's' is a success with the one choice ("", -1). Only S sensors read
  // a QVT file name, which is given number 1.
  if (flag != 'S' && flag != 's') {
    choices->push_back({"", -1});
    return KEBO_OK;
  }
  std::string name;
  status = kebo.Text(KDT_SENSOR, sensor, KW_QVT_FILENAME, &name);
  if (status == KEBO_OK) choices->push_back({name, 1});
  return status;
}

// The record whose units kind 5 lists: calibration sets and modes are chosen in CAL_SET.
int UnitRecordOf(const ZolkSensorSource &source, int dataType) {
  const bool setChosen = dataType == KDT_CAL || dataType == KDT_MODE;
  return ValueOf(source, setChosen ? ZSS_CAL_SET : ZSS_SENSOR);
}

int Units(const KeboQuery &kebo, const ZolkSensorSource &source, KeboChoices *choices) {
  const int dataType = ValueOf(source, ZSS_DATA_TYPE);
  const int record = UnitRecordOf(source, dataType);
  int count = 0;
  std::vector<int> units;
  std::vector<char> formats;
  int status = kebo.Count(dataType, record, KW_NUM_UNITS, kBadUnitCount, &count);
  if (status == KEBO_OK) status = kebo.List(dataType, record, KW_UNIT_NUMBERS, count, &units);
  // Formats are read only for sweeps. For other types formats stays empty and no variable-band
  // marking is added.
  if (status == KEBO_OK && dataType == KDT_SWEEP)
    status = kebo.List(dataType, record, KW_UNIT_FMTS, count, &formats);
  // Stops at the first failure. KeboGet then clears whatever was pushed.
  for (int i = 0; status == KEBO_OK && i < count; ++i) {
    std::string description, label;
    // The unit number is the sub-number that picks each unit's description and label.
    status = kebo.Text(dataType, record, KW_UNIT_LONG_DESC, &description, units[i]);
    if (status == KEBO_OK) status = kebo.Text(dataType, record, KW_UNIT_LABEL, &label, units[i]);
    if (status != KEBO_OK) break;
    // A description "D" and label "L" give "D (L)". A 'V' format appends " (Var. banded)".
    std::string name = description + " (" + label + ")";
    if (!formats.empty() && formats[i] == 'V') name += " (Var. banded)";
    choices->push_back({name, units[i]});
  }
  return status;
}

int Averaging(const KeboQuery &kebo, KeboChoices *choices) {
  static const struct {
    int bit;
    const char *name;
  } kKinds[] = {{0x10, "CHARGE"}, {0x08, "MASS"}, {0x04, "PHI"}, {0x02, "THETA"}, {0x01, "SCAN"}};
  int dependence = 0;
  const int status = kebo.Scalar(KDT_AVG, kNoNumber, KW_INSTRUMENT_DEP, &dependence);
  if (status != KEBO_OK) return status;
  // Always five choices, in kKinds order; unset bits give ("", 0). Dependence 0x04 makes only the
  // third choice ("PHI", 1).
  for (const auto &kind : kKinds) {
    const bool on = (dependence & kind.bit) != 0;
    choices->push_back({on ? kind.name : "", on ? 1 : 0});
  }
  return KEBO_OK;
}

int CalSets(const KeboQuery &kebo, KeboChoices *choices) {
  int count = 0;
  int status = kebo.Count(KDT_CAL, kNoNumber, KW_COUNT, kBadCalSetCount, &count);
  // Sets are addressed from 0 to count - 1. Each choice pairs the set's name with its KEBO number.
  for (int set = 0; status == KEBO_OK && set < count; ++set) {
    int number = 0;
    std::string name;
    status = kebo.Scalar(KDT_CAL, set, KW_KEBO_NUM, &number);
    if (status == KEBO_OK) status = kebo.Text(KDT_CAL, set, KW_NAME, &name);
    if (status == KEBO_OK) choices->push_back({name, number});
  }
  return status;
}

// The sensor numbers calibration set CAL_SET is based on.
int CalSetSensors(const KeboQuery &kebo, const ZolkSensorSource &source,
                  std::vector<int> *sensors) {
  const int set = ValueOf(source, ZSS_CAL_SET);
  int count = 0;
  const int status = kebo.Count(KDT_CAL, set, KW_NUM_SETS, kBadCalSensorList, &count);
  if (status != KEBO_OK) return status;
  return kebo.List(KDT_CAL, set, KW_CAL_BASED_ON_SENSOR, count, sensors);
}

int GroupNames(const KeboQuery &kebo, std::vector<std::string> *names) {
  int count = 0;
  const int status = kebo.Count(KDT_GROUP, kNoNumber, KW_COUNT, kBadGroupCount, &count);
  if (status != KEBO_OK) return status;
  return kebo.Texts(KDT_GROUP, kNoNumber, KW_NAMES, count, names);
}

int CalGroups(const KeboQuery &kebo, const ZolkSensorSource &source, KeboChoices *choices) {
  std::vector<int> sensors;
  std::vector<std::string> names;
  int status = CalSetSensors(kebo, source, &sensors);
  // Group names are read only when the set lists sensors. An empty set answers no choices.
  if (status == KEBO_OK && !sensors.empty()) status = GroupNames(kebo, &names);
  for (size_t i = 0; status == KEBO_OK && i < sensors.size(); ++i) {
    int group = 0;
    status = kebo.Scalar(KDT_SENSOR, sensors[i], KW_GROUP_NUM, &group);
    if (status != KEBO_OK) break;
    // The sensor's group number indexes names, so one outside it answers kBadGroupNumber. KeboGet
    // then prints it and clears the choices.
    if (group < 0 || static_cast<size_t>(group) >= names.size()) return kBadGroupNumber;
    // Each group is listed once, in the order first met among the set's sensors.
    const bool listed = std::any_of(choices->begin(), choices->end(),
                                    [group](const KeboChoice &c) { return c.number == group; });
    if (!listed) choices->push_back({names[group], group});
  }
  return status;
}

int CalComponents(const KeboQuery &kebo, const ZolkSensorSource &source, KeboChoices *choices) {
  const int group = ValueOf(source, ZSS_SENSOR_GROUP);
  std::vector<std::string> components;
  std::vector<int> numbers, setSensors;
  int status = GroupTexts(kebo, group, KW_GROUP_COMP_NAMES, &components);
  if (status == KEBO_OK)
    status =
        kebo.List(KDT_GROUP, group, KW_DT_KEBO_NUMS, static_cast<int>(components.size()), &numbers);
  if (status == KEBO_OK) status = CalSetSensors(kebo, source, &setSensors);
  if (status != KEBO_OK) return status;
  for (size_t i = 0; i < components.size(); ++i) {
    // An empty sensor list for the set lets every component through. Each choice's number is the
    // component's index, not its KEBO number.
    const bool inSet = setSensors.empty() || std::find(setSensors.begin(), setSensors.end(),
                                                       numbers[i]) != setSensors.end();
    if (inSet) choices->push_back({components[i], static_cast<int>(i)});
  }
  return KEBO_OK;
}

void NumberFromZero(const std::vector<std::string> &names, KeboChoices *choices) {
  for (size_t i = 0; i < names.size(); ++i) choices->push_back({names[i], static_cast<int>(i)});
}

int Groups(const KeboQuery &kebo, KeboChoices *choices) {
  std::vector<std::string> names;
  const int status = GroupNames(kebo, &names);
  // Names are appended even on failure. KeboGet clears them in that case.
  NumberFromZero(names, choices);
  return status;
}

int Components(const KeboQuery &kebo, const ZolkSensorSource &source, KeboChoices *choices) {
  std::vector<std::string> components;
  const int status =
      GroupTexts(kebo, ValueOf(source, ZSS_SENSOR_GROUP), KW_GROUP_COMP_NAMES, &components);
  NumberFromZero(components, choices);
  return status;
}

int AveragingRange(const KeboQuery &kebo, int kind, KeboChoices *choices) {
  static const int kRangeType[] = {KDT_AVG_CHARGE, KDT_AVG_SCAN, KDT_AVG_THETA, KDT_AVG_PHI,
                                   KDT_AVG_MASS};
  // kRangeType is indexed from KC_CHARGE_RANGE, so its order must follow the values of the five
  // range kinds in the switch.
  const int dataType = kRangeType[kind - KC_CHARGE_RANGE];
  float limits[2] = {0, 0};
  int status = kebo.Scalar(dataType, kNoNumber, KW_MIN, &limits[0]);
  if (status == KEBO_OK) status = kebo.Scalar(dataType, kNoNumber, KW_MAX, &limits[1]);
  if (status != KEBO_OK) return status;
  for (int i = 0; i < 2; ++i) {
    char text[32];
    // "%g" writes 0.5 as "0.5" and 1000000 as "1e+06". Choice 0 is the minimum and choice 1 the
    // maximum.
    std::snprintf(text, sizeof text, "%g", limits[i]);
    choices->push_back({text, i});
  }
  return KEBO_OK;
}

int DisplaySensors(const KeboQuery &kebo, KeboChoices *choices) {
  int count = 0;
  int status = kebo.Count(KDT_SENSOR, kNoNumber, KW_COUNT, kBadSensorCount, &count);
  for (int sensor = 0; status == KEBO_OK && sensor < count; ++sensor) {
    int shown = 0;
    std::string component;
    status = kebo.Scalar(KDT_SENSOR, sensor, KW_DISPLAY_FLAG, &shown);
    // Only sensors whose display flag is non-zero are listed, named by their component, with the
    // sensor index as number.
    if (status == KEBO_OK && shown != 0) {
      status = kebo.Text(KDT_SENSOR, sensor, KW_COMPONENT, &component);
      if (status == KEBO_OK) choices->push_back({component, sensor});
    }
  }
  return status;
}

int Modes(const KeboQuery &kebo, KeboChoices *choices) {
  int count = 0;
  int status = kebo.Count(KDT_MODE, kNoNumber, KW_COUNT, kBadModeCount, &count);
  for (int mode = 0; status == KEBO_OK && mode < count; ++mode) {
    std::string name;
    // Each mode is numbered by its index from 0.
    status = kebo.Text(KDT_MODE, mode, KW_NAME, &name);
    if (status == KEBO_OK) choices->push_back({name, mode});
  }
  return status;
}

// The choices of a kind that lists choices; false for an unknown kind.
bool ListChoices(const KeboQuery &kebo, const ZolkSensorSource &source, int kind,
                 KeboChoices *choices, int *status) {
  switch (kind) {
    case KC_DATA_TYPES:
      *status = DataTypes(kebo, choices);
      return true;
    case KC_GROUP_SENSORS:
      *status = GroupSensors(kebo, source, choices);
      return true;
    case KC_MUBE_SENSOR:
      *status = MubeSensor(kebo, source, choices);
      return true;
    case KC_QVT:
      *status = QvtFile(kebo, source, choices);
      return true;
    case KC_UNITS:
      *status = Units(kebo, source, choices);
      return true;
    case KC_AVERAGING:
      *status = Averaging(kebo, choices);
      return true;
    case KC_CAL_SETS:
      *status = CalSets(kebo, choices);
      return true;
    case KC_CAL_GROUPS:
      *status = CalGroups(kebo, source, choices);
      return true;
    case KC_CAL_COMPONENTS:
      *status = CalComponents(kebo, source, choices);
      return true;
    case KC_GROUPS:
      *status = Groups(kebo, choices);
      return true;
    case KC_COMPONENTS:
      *status = Components(kebo, source, choices);
      return true;
    case KC_CHARGE_RANGE:
    case KC_SCAN_RANGE:
    case KC_THETA_RANGE:
    case KC_PHI_RANGE:
    case KC_MASS_RANGE:
      *status = AveragingRange(kebo, kind, choices);
      return true;
    case KC_DISPLAY_SENSORS:
      *status = DisplaySensors(kebo, choices);
      return true;
    case KC_MODES:
      *status = Modes(kebo, choices);
      return true;
    default:
      return false;
  }
}

}  // namespace

int KeboGet(const ZolkSensorSource *source, int kind, KeboChoices *choices) {
  // Cleared first, so every answer, including failures and unknown kinds, starts from an empty
  // list.
  choices->clear();
  const KeboQuery kebo(source->source.key);
  int status = KEBO_OK;
  // This kind answers the masked flag (0 or 2) instead of a count, and fills no choices.
  if (kind == KC_PLOT_AVAIL) {
    int flag = 0;
    status = PlotAvailable(kebo, &flag);
    return status == KEBO_OK ? flag : KeboGetError(status);
  }
  // An unknown kind answers 0, the same as an empty list.
  if (!ListChoices(kebo, *source, kind, choices, &status)) {
    std::printf("Unknown What %d\n", kind);
    return 0;
  }
  // Partial choices are dropped, so a failure never leaves half a list. OneChoice and
  // ResolveSensor treat an answer below 0 as a failure.
  if (status != KEBO_OK) {
    choices->clear();
    return KeboGetError(status);
  }
  return static_cast<int>(choices->size());
}

int KeboGetError(int code) {
  // The room covers the message and the KEBO file's path.
  char text[PATH_MAX + 256];  // the text and the KEBO file's path
  std::printf("%s\n", kebo_error_str(code, text, sizeof text));
  // A code of 0 would read as an empty list, so it is answered as -999.
  return code == 0 ? -999 : code;
}

void SetChoiceStr(char *buffer, char **names) {
  // Points names[i] at buffer + i × kChoiceNameBytes. buffer must hold kChoiceSlots ×
  // kChoiceNameBytes bytes, and names must hold kChoiceSlots pointers.
  for (int i = 0; i < kChoiceSlots; ++i) names[i] = buffer + kChoiceNameBytes * i;
}

namespace {

// The one choice of a kind that answers one (kinds 3 and 4) into *choice: KEBO_OK or the
// failure code KeboGet answered (already printed).
int OneChoice(const ZolkSensorSource &source, int kind, KeboChoice *choice) {
  KeboChoices choices;
  const int count = KeboGet(&source, kind, &choices);
  // A negative answer is already printed by KeboGet and is passed on as it is.
  if (count < 0) return count;
  // An empty list is reported as kNoKeboSensor.
  if (choices.empty()) return KeboGetError(kNoKeboSensor);
  *choice = choices.front();
  return KEBO_OK;
}

void SetItem(Data *item, int value, const std::string &text) {
  item->value = value;
  // DataSetText cuts the name to DATA_TEXT_MAX characters.
  DataSetText(item, text.c_str());
}

// SENSOR and QVT of the sensor that group and component name: KEBO_OK or the failure code.
int ResolveSensor(ZolkSensorSource *source) {
  KeboChoices sensors;
  const int count = KeboGet(source, KC_GROUP_SENSORS, &sensors);
  if (count < 0) return count;
  const int component = ValueOf(*source, ZSS_SENSOR_COMPONENT);
  // The component item indexes the group's sensor list. An index outside it is reported as
  // kNoKeboSensor.
  if (component < 0 || component >= count) return KeboGetError(kNoKeboSensor);
  // SENSOR must be set before the QVT query, because QvtFile reads ZSS_SENSOR from the source.
  SetItem(&source->items[ZSS_SENSOR], sensors[component].number, sensors[component].name);
  KeboChoice qvt;
  const int status = OneChoice(*source, KC_QVT, &qvt);
  if (status == KEBO_OK) SetItem(&source->items[ZSS_QVT], qvt.number, qvt.name);
  return status;
}

}  // namespace

int ZolkSetTrueSensor(ZolkSensorSource *source) {
  const int dataType = ValueOf(*source, ZSS_DATA_TYPE);
  // Modes skip sensor resolution; SENSOR and QVT are left as they are.
  if (dataType != KDT_MODE) {
    const int status = ResolveSensor(source);
    if (status != KEBO_OK) return status;
  }
  // Calibrations and modes answer the MUBE number of the chosen CAL_SET record. For calibrations
  // this comes after SENSOR and QVT were resolved.
  if (dataType == KDT_CAL || dataType == KDT_MODE) {
    int number = 0;
    const int status = KeboQuery(source->source.key)
                           .Scalar(dataType, ValueOf(*source, ZSS_CAL_SET), KW_MUBE_NUM, &number);
    return status == KEBO_OK ? number : KeboGetError(status);
  }
  KeboChoice mube;
  // For the other types, the MUBE number of the sensor ResolveSensor just stored in ZSS_SENSOR.
  const int status = OneChoice(*source, KC_MUBE_SENSOR, &mube);
  return status == KEBO_OK ? mube.number : status;
}
