// KEBO choice lists: the names and numbers a virtual instrument's KEBO description offers at one
// level of the source tree (its data types, calibration sets, sensor groups, components, mode
// names, ...), asked by query kind for the choices a sensor source has made so far.
#pragma once

#include <string>
#include <vector>

#include "blocks/zolk_source.h"

// One choice: the name shown and the number stored with it.
struct KeboChoice {
  std::string name;
  int number;
};
using KeboChoices = std::vector<KeboChoice>;

// Query kinds of KeboGet. The chosen items read from the source are the values of its items;
// every list is as long as the description makes it and every name as long as it is written.
enum KeboChoiceKind {
  KC_PLOT_AVAIL = 0,       // no choices: answers plot_avail_flag & 0x02 (2 or 0)
  KC_DATA_TYPES = 1,       // the data types of data_type_mask, numbered by KeboDataType
  KC_GROUP_SENSORS = 2,    // sensor names of group SENSOR_GROUP, numbered by KEBO sensor number
  KC_MUBE_SENSOR = 3,      // one: the MUBE number of sensor SENSOR (empty name)
  KC_QVT = 4,              // one: 1 and the QVT file name when sensor SENSOR's source flag is
                           // 'S' or 's'; else -1 and an empty name
  KC_UNITS = 5,            // the units of the record chosen (see KeboGet)
  KC_AVERAGING = 6,        // five: "CHARGE", "MASS", "PHI", "THETA", "SCAN" numbered 1 when
                           // instrument_dep has their bit (0x10 ... 0x01), else "" and 0
  KC_CAL_SETS = 8,         // calibration sets, numbered by KEBO calibration number
  KC_CAL_GROUPS = 11,      // groups of the sensors of calibration set CAL_SET, each once in
                           // the order first met, numbered by group number
  KC_CAL_COMPONENTS = 12,  // components of group SENSOR_GROUP in set CAL_SET (all of the group
                           // when the set names no sensors), numbered by position in the group
  KC_GROUPS = 13,          // all sensor groups, numbered from 0
  KC_COMPONENTS = 14,      // components of group SENSOR_GROUP, numbered from 0
  KC_CHARGE_RANGE = 15,    // 15 to 19: two, the minimum and the maximum ("%g", numbered 0 and
  KC_SCAN_RANGE = 16,      // 1) of the charge, scan, theta, phi and mass averaging range
  KC_THETA_RANGE = 17,
  KC_PHI_RANGE = 18,
  KC_MASS_RANGE = 19,
  KC_DISPLAY_SENSORS = 24,  // components of the sensors whose display flag is set, numbered by
                            // sensor number
  KC_MODES = 32,            // mode names, numbered from 0
};

// Fills *choices (emptied first) with the choices of kind for source, from the KEBO description
// of the source's data key, and answers their number (kind 0: the flag). Kind 5 reads the units
// of the record of data type DATA_TYPE numbered by CAL_SET for calibration and mode data and by
// SENSOR for the others; a sweep unit of format 'V' is named with " (Var. banded)" added. A
// KEBO failure (a count in the description that is negative or larger than its file, or a group
// number without a group name, included) leaves *choices empty and answers
// KeboGetError(code). An unknown kind prints "Unknown What <kind>" on standard output and
// answers 0.
int KeboGet(const ZolkSensorSource *source, int kind, KeboChoices *choices);

// Prints the KEBO text of code (with the path of the KEBO file concerned) as a line on standard
// output and answers code, or -999 when code is 0.
int KeboGetError(int code);

// The fixed choice buffers of the plain interface: kChoiceSlots names of kChoiceNameBytes
// bytes each (a name of at most 99 characters) in one buffer of kChoiceSlots *
// kChoiceNameBytes bytes.
enum { kChoiceSlots = 255, kChoiceNameBytes = 100 };

// Points names[i] at buffer + kChoiceNameBytes * i for i from 0 to kChoiceSlots - 1.
void SetChoiceStr(char *buffer, char **names);

// Resolves the choices made in source into what a conversion reads. Unless the data type
// (DATA_TYPE) is mode data, SENSOR takes the KEBO sensor number and name of component
// SENSOR_COMPONENT (its position from 0) of group SENSOR_GROUP (kind 2) and QVT the QVT flag
// and file name of that sensor (kind 4). Answers the MUBE number of the choice: that of the
// sensor (kind 3), or for calibration and mode data that of the chosen set or mode CAL_SET.
// A KEBO failure, and a component the group does not have (-589), is printed as KeboGetError
// prints it and answered as its negative code; the items set before it keep their values.
int ZolkSetTrueSensor(ZolkSensorSource *source);
