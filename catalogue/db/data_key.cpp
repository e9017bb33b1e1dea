// Data key packing and the translation between keys and hierarchy names through the
// configuration hierarchy.
#include "catalogue/db/data_key.h"

#include <cstdio>
#include <cstring>

#include "catalogue/config/config_hierarchy.h"

namespace {

// The levels run from the project (index 0) down to the virtual instrument (index 4); every table
// and loop below uses this order.
const int kLevels = 5;

// Bit widths of the five levels, from the project down.
const int kBits[kLevels] = {9, 4, 6, 6, 7};
// Each maximum is 2^width-1 of kBits at the same index (9 bits give 511, 7 give 127), so a number
// from 0 to kMax fills its field without reaching the bits of the level above.
const int kMax[kLevels] = {DB_MAX_PROJECT, DB_MAX_MISSION, DB_MAX_EXPERIMENT, DB_MAX_INSTRUMENT,
                           DB_MAX_VIRTUAL};
const int kBadLevel[kLevels] = {DB_BAD_PROJECT, DB_BAD_MISSION, DB_BAD_EXPERIMENT,
                                DB_BAD_INSTRUMENT, DB_BAD_VIRTUAL};

// Copying the five fields into an array lets the packing and naming loops index the levels.
void fields_to_array(const DataKeyFields *in, int out[kLevels]) {
  out[0] = in->project;
  out[1] = in->mission;
  out[2] = in->experiment;
  out[3] = in->instrument;
  out[4] = in->virtualInstrument;
}

// Finds the nodes of the first one, two ... five names in turn; fills numbers[] with the node
// numbers and answers 0, or the code of the first level that is missing or does not fit.
int numbers_of_names(const char *const names[kLevels], int numbers[kLevels]) {
  LinkNode_s *projects = CfgProjects();
  for (int level = 0; level < kLevels; level++) {
    StrHierNode *node = SourceByNames(projects, names, level + 1);
    // A node number of 0 is refused here, unlike in fields_to_key, because the number is a 1-based
    // position.
    if (!node || node->number < 1 || node->number > kMax[level]) return kBadLevel[level];
    numbers[level] = node->number;
  }
  return 0;
}

}  // namespace

void key_to_fields(DataKey key, DataKeyFields *out) {
  int numbers[kLevels];
  // Unpacks from the lowest field up: each step takes the low kBits[level] bits, then shifts them
  // away. For the virtual instrument the mask is (1u<<7)-1 = 127.
  for (int level = kLevels - 1; level >= 0; level--) {
    numbers[level] = static_cast<int>(key & ((1u << kBits[level]) - 1));
    key >>= kBits[level];
  }
  out->project = static_cast<int16_t>(numbers[0]);
  out->mission = static_cast<int16_t>(numbers[1]);
  out->experiment = static_cast<int16_t>(numbers[2]);
  out->instrument = static_cast<int16_t>(numbers[3]);
  out->virtualInstrument = static_cast<int16_t>(numbers[4]);
}

int fields_to_key(const DataKeyFields *in, DataKey *out) {
  int numbers[kLevels];
  fields_to_array(in, numbers);
  DataKey key = 0;
  for (int level = 0; level < kLevels; level++) {
    if (numbers[level] < 0 || numbers[level] > kMax[level]) {
      *out = 0;
      return kBadLevel[level];
    }
    // Each level shifts the key left by its own width before adding its number, so after five
    // levels all 32 bits are used. For example, fields 1,2,3,4,5 give 1<<23 + 2<<19 + 3<<13 + 4<<7
    // + 5 = 9462277.
    key = (key << kBits[level]) | static_cast<DataKey>(numbers[level]);
  }
  *out = key;
  return 1;
}

int StrToKey(const char *project, const char *mission, const char *experiment,
             const char *instrument, const char *virtualInstrument, DataKeyFields *out) {
  const char *const names[kLevels] = {project, mission, experiment, instrument, virtualInstrument};
  int numbers[kLevels] = {0, 0, 0, 0, 0};
  // A null name fails at its own level before any hierarchy look-up, and *out stays unwritten.
  for (int level = 0; level < kLevels; level++)
    if (!names[level]) return kBadLevel[level];
  int status = numbers_of_names(names, numbers);
  if (status != 0) return status;
  out->project = static_cast<int16_t>(numbers[0]);
  out->mission = static_cast<int16_t>(numbers[1]);
  out->experiment = static_cast<int16_t>(numbers[2]);
  out->instrument = static_cast<int16_t>(numbers[3]);
  out->virtualInstrument = static_cast<int16_t>(numbers[4]);
  return 0;
}

int Vexor_get_data_key(const char *project, const char *mission, const char *experiment,
                       const char *instrument, const char *virtualInstrument, DataKey *out) {
  DataKeyFields fields;
  int status = StrToKey(project, mission, experiment, instrument, virtualInstrument, &fields);
  if (status != 0) return status;
  // StrToKey already kept every number within 1..kMax, so this packing answers 1 and turns
  // StrToKey's success code of 0 into the 1 callers expect.
  return fields_to_key(&fields, out);
}

int KeysToStr(const DataKeyFields *in, char *project, char *mission, char *experiment,
              char *instrument, char *virtualInstrument) {
  char *const buffers[kLevels] = {project, mission, experiment, instrument, virtualInstrument};
  int numbers[kLevels];
  fields_to_array(in, numbers);
  LinkNode_s *projects = CfgProjects();
  for (int level = 0; level < kLevels; level++) {
    // A 0 ends the number list of SourceByNum, so it also cuts off the levels below this
    // one; a level number 0 itself names no node.
    StrHierNode *node = nullptr;
    if (numbers[level] > 0)
      node =
          SourceByNum(projects, numbers[0], level > 0 ? numbers[1] : 0, level > 1 ? numbers[2] : 0,
                      level > 2 ? numbers[3] : 0, level > 3 ? numbers[4] : 0, 0);
    if (!node) return kBadLevel[level];
    std::snprintf(buffers[level], DB_NAME_SIZE, "%s", node->name);
  }
  return 1;
}

void server_error_string(int code, char *buffer) {
  static const char *const texts[kLevels] = {
      "server: Invalid project!", "server: Invalid mission!", "server: Invalid experiment!",
      "server: Invalid instrument!", "server: Invalid virtual instrument!"};
  // With no matching code the buffer stays empty; the longest text, 35 characters plus its
  // terminator, fits the 64-byte minimum.
  buffer[0] = '\0';
  for (int level = 0; level < kLevels; level++)
    if (code == kBadLevel[level]) std::strcpy(buffer, texts[level]);
}
