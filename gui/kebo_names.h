// What the item dialogs read from the source's KEBO description: the names of the sensor groups
// and of a group's sensors (components), the texts of unit lists, an item's row text and QVT
// flag, and the KEBO reader's text of a failure.
#pragma once

#include <string>
#include <vector>

#include "catalogue/db/data_key.h"

class Att_Data;

// Characters of a group or component name that are read; a longer name is cut.
enum { KEBO_NAME_LENGTH = 40 };

// The names of the source's sensor groups, in group order. Answers 1 or the KEBO status of the
// failing read; a group count below 0 or beyond the rows an item can hold (32767) answers
// -509 ("format error: Number of Groups"). *names is left alone on failure.
int ReadGroupNames(DataKey key, std::vector<std::string> *names);
// The component names of the sensors of group (from 0), in the group's order. Answers as
// ReadGroupNames; a sensor count out of bounds answers -523.
int ReadComponentNames(DataKey key, int group, std::vector<std::string> *names);
// The row texts of a unit list: for each unit number u its long description, " (", its label
// and ")", read from the unit u of record number of dataType. Answers 1 or the status of the
// first failing read (*texts then left alone).
int ReadUnitTexts(DataKey key, int dataType, int number, const std::vector<int> &units,
                  std::vector<std::string> *texts);

// The text of item's row in the Data Items list (ItemRowText over the names of key's KEBO
// description).
std::string ItemRowTextOf(DataKey key, const Att_Data &item);

// Whether KEBO sensor sensor is a QVT sensor (Z2P_get_qvt_flag), taken as a ZOLK sensor when
// its flag cannot be read.
bool IsQvtSensor(DataKey key, int sensor);

// The KEBO reader's text of status (with the description's path).
std::string KeboFailureText(int status);
