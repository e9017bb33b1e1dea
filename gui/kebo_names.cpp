// KEBO reads of the item dialogs (see kebo_names.h).
#include "gui/kebo_names.h"

#include <array>
#include <climits>
#include <cstdint>

#include "desc/kebo/kebo_read.h"
#include "engine/data_item.h"
#include "engine/engine_error.h"
#include "engine/qvt_flag.h"
#include "gui/item_checks.h"

namespace {

const char kNoExtension[] = "";
const int kAnyRecord = -1;
// KEBO statuses for a name count that cannot be a list's length.
const int kBadGroupCount = -509;   // "KEBO: format error: Number of Groups"
const int kBadSensorCount = -523;  // "KEBO: format error: Number of Sensors"
// Room for a unit's description or label.
const size_t kUnitTextSize = 256;

// The count (countWhat) and then the names (namesWhat) of group record number (-1: every
// group), each read into a slot of KEBO_NAME_LENGTH characters; badCount answers a count that
// cannot be a list's length.
int ReadNames(DataKey key, int number, int countWhat, int namesWhat, int badCount,
              std::vector<std::string> *names) {
  int count = 0;
  int status =
      ReadKebo(key, kNoExtension, KDT_GROUP, number, kAnyRecord, countWhat, &count, sizeof count);
  if (status != 1) return status;
  if (count < 0 || count > SHRT_MAX) return badCount;
  std::vector<std::array<char, KEBO_NAME_LENGTH + 1>> buffers(static_cast<size_t>(count));
  std::vector<KeboText> slots;
  for (auto &buffer : buffers) {
    buffer[0] = '\0';
    slots.push_back({buffer.data(), buffer.size()});
  }
  if (count > 0) {
    status = ReadKebo(key, kNoExtension, KDT_GROUP, number, kAnyRecord, namesWhat, slots.data(),
                      slots.size() * sizeof(KeboText));
    if (status != 1) return status;
  }
  names->clear();
  for (const auto &buffer : buffers) names->emplace_back(buffer.data());
  return 1;
}

// One text field of unit u of record number of dataType.
int ReadUnitText(DataKey key, int dataType, int number, int unit, int what, std::string *text) {
  char buffer[kUnitTextSize] = "";
  const int status =
      ReadKebo(key, kNoExtension, dataType, number, unit, what, buffer, sizeof buffer);
  if (status == 1) *text = buffer;
  return status;
}

}  // namespace

int ReadGroupNames(DataKey key, std::vector<std::string> *names) {
  return ReadNames(key, kAnyRecord, KW_COUNT, KW_NAMES, kBadGroupCount, names);
}

int ReadComponentNames(DataKey key, int group, std::vector<std::string> *names) {
  return ReadNames(key, group, KW_GROUP_NUM_SENSORS, KW_GROUP_COMP_NAMES, kBadSensorCount, names);
}

int ReadUnitTexts(DataKey key, int dataType, int number, const std::vector<int> &units,
                  std::vector<std::string> *texts) {
  std::vector<std::string> read;
  for (int unit : units) {
    std::string description, label;
    int status = ReadUnitText(key, dataType, number, unit, KW_UNIT_LONG_DESC, &description);
    if (status == 1) status = ReadUnitText(key, dataType, number, unit, KW_UNIT_LABEL, &label);
    if (status != 1) return status;
    read.push_back(description + " (" + label + ")");
  }
  *texts = std::move(read);
  return 1;
}

std::string ItemRowTextOf(DataKey key, const Att_Data &item) {
  std::vector<std::string> groups, components;
  if (ReadGroupNames(key, &groups) != 1) return ItemRowText(nullptr, 0, nullptr, 0);
  const int group = item.getGroup();
  const bool inList = group >= 1 && static_cast<size_t>(group) <= groups.size();
  const bool haveComponents = inList && ReadComponentNames(key, group - 1, &components) == 1;
  return ItemRowText(&groups, group, haveComponents ? &components : nullptr, item.getComponent());
}

bool IsQvtSensor(DataKey key, int sensor) {
  uint8_t flag = 0;
  return Z2P_get_qvt_flag(key, &flag, sensor) == 1 && flag != 0;
}

std::string KeboFailureText(int status) {
  char text[512] = "";
  if (!ZOLKtoPDSerror::get_error_str(static_cast<int16_t>(status), text, sizeof text))
    return "KEBO status " + std::to_string(status);
  return text;
}
