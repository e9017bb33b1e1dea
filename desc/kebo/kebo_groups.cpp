// Group queries: the members of a group (stated in the file or derived from the sensors' group
// numbers and then remembered in the cache), their number, components and names, and the item
// numbers of a group's sensors or of every mode.
#include <cstddef>
#include <string>
#include <vector>

#include "desc/kebo/kebo_field_reads.h"
#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_cache.h"

namespace {

// A stated group list is read into this many entries preset to -1 and ends at the first -1,
// so it holds at most kGroupListEntries - 1 sensor numbers.
constexpr size_t kGroupListEntries = 5000;

// The members stated as Group<g>; false when the file (or the cache) holds no such list.
bool StatedMembers(DataKey key, const char *ext, int group, std::vector<int> *members) {
  std::vector<int> work(kGroupListEntries, -1);
  const size_t room = (kGroupListEntries - 1) * sizeof(int);
  if (ReadNewKebo(key, ext, KDT_GROUP, group, 0, KW_GROUP_MEMBERS, work.data(), room) != KEBO_OK) {
    return false;
  }
  members->clear();
  for (int sensor : work) {
    if (sensor == -1) break;
    members->push_back(sensor);
  }
  return true;
}

// The sensors whose group_num is g.
int DeriveMembers(DataKey key, const char *ext, int group, std::vector<int> *members) {
  int sensors = 0;
  int status = ReadKeboInt(key, ext, KDT_SENSOR, 0, 0, KW_COUNT, &sensors);
  if (status != KEBO_OK) return status;
  members->clear();
  for (int sensor = 0; sensor < sensors; ++sensor) {
    int sensorGroup = 0;
    status = ReadKeboInt(key, ext, KDT_SENSOR, sensor, 0, KW_GROUP_NUM, &sensorGroup);
    if (status != KEBO_OK) return status;
    if (sensorGroup == group) members->push_back(sensor);
  }
  return KEBO_OK;
}

// Remembers a derived member list as Group<g> in the key's cache slot.
int StoreMembers(DataKey key, int group, const std::vector<int> &members) {
  const std::string name = "Group" + std::to_string(group);
  for (int sensor : members) {
    const int status = AddKeboKey(key, name.c_str(), sensor);
    if (status != KEBO_OK) return status;
  }
  return KEBO_OK;
}

// The members of group g: stated, or derived and stored. A derivation that fails part-way
// stores nothing.
int GroupMembers(DataKey key, const char *ext, int group, std::vector<int> *members) {
  if (StatedMembers(key, ext, group, members)) return KEBO_OK;
  const int status = DeriveMembers(key, ext, group, members);
  if (status != KEBO_OK) return status;
  return StoreMembers(key, group, *members);
}

// Field `what` (a text of the sensor record) of every member of group g, one per slot.
int GroupTexts(DataKey key, const char *ext, int group, int what, KeboText *names, size_t slots) {
  std::vector<int> members;
  int status = GroupMembers(key, ext, group, &members);
  if (status != KEBO_OK) return status;
  for (size_t i = 0; i < members.size() && i < slots; ++i) {
    if (names[i].size == 0) continue;  // a slot without room receives nothing
    status = ReadNewKebo(key, ext, KDT_SENSOR, members[i], 0, what, names[i].text, names[i].size);
    if (status != KEBO_OK) return status;
  }
  return KEBO_OK;
}

// Whether item i of the listed kind belongs to group g: every mode does; a sensor does when
// its group_num is g.
int ItemMatches(DataKey key, const char *ext, bool modes, int item, int group, bool *matches) {
  *matches = true;
  if (modes) return KEBO_OK;
  int itemGroup = 0;
  const int status = ReadKeboInt(key, ext, KDT_SENSOR, item, 0, KW_GROUP_NUM, &itemGroup);
  *matches = status == KEBO_OK && itemGroup == group;
  return status;
}

}  // namespace

int GroupNumberSensors(DataKey key, const char *ext, int group, int *count) {
  std::vector<int> members;
  const int status = GroupMembers(key, ext, group, &members);
  if (status != KEBO_OK) return status;
  *count = static_cast<int>(members.size());
  return KEBO_OK;
}

int GroupCompNames(DataKey key, const char *ext, int group, KeboText *names, size_t slots) {
  return GroupTexts(key, ext, group, KW_COMPONENT, names, slots);
}

int GroupSenNames(DataKey key, const char *ext, int group, KeboText *names, size_t slots) {
  return GroupTexts(key, ext, group, KW_NAME, names, slots);
}

int DTNumsByGroup(DataKey key, const char *ext, int what, int dataType, int group, int *numbers,
                  size_t capacity) {
  const bool modes = dataType == KDT_MODE;
  const int itemType = modes ? KDT_MODE : KDT_SENSOR;
  std::vector<int> members;
  if (!modes && StatedMembers(key, ext, group, &members)) {
    for (size_t i = 0; i < members.size() && i < capacity; ++i) {
      const int status = ReadKeboInt(key, ext, itemType, members[i], 0, what, &numbers[i]);
      if (status != KEBO_OK) return status;
    }
    return KEBO_OK;
  }
  int items = 0;
  int status = ReadKeboInt(key, ext, itemType, 0, 0, KW_COUNT, &items);
  if (status != KEBO_OK) return status;
  size_t written = 0;
  for (int item = 0; item < items && written < capacity; ++item) {
    bool matches = false;
    status = ItemMatches(key, ext, modes, item, group, &matches);
    if (status != KEBO_OK) return status;
    if (!matches) continue;
    status = ReadKeboInt(key, ext, itemType, item, 0, what, &numbers[written]);
    if (status != KEBO_OK) return status;
    ++written;
  }
  return KEBO_OK;
}

int DTKeboNums(DataKey key, const char *ext, int dataType, int group, int *numbers,
               size_t capacity) {
  return DTNumsByGroup(key, ext, KW_KEBO_NUM, dataType, group, numbers, capacity);
}

int DTMubeNums(DataKey key, const char *ext, int dataType, int group, int *numbers,
               size_t capacity) {
  return DTNumsByGroup(key, ext, KW_MUBE_NUM, dataType, group, numbers, capacity);
}
