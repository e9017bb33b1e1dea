// What a row shows besides its values: the unit number of a row, and its data name, unit text
// and short name from the KEBO and MUBE descriptions (with defaults when they give none).
#pragma once

#include <cstdint>

class Dsrc_Data;
class ZOLKtoPDSdata;

// The unit number of a row of the kind (OutputRowKind, or 5 for the data quality): the item's
// data unit value (SENSOR), its scan unit value (SCAN), else the first unit number KEBO lists for
// the record (number for CALIBRATION and MODE DATA, else the item's KEBO sensor). A failing KEBO
// query ends the conversion with its status, a record without units with -538 (its count read
// as a "Number of Units" format error), memory running out with Z2P_NO_UNIT_MEMORY.
void Z2P_get_data_type_unit(ZOLKtoPDSdata *job, int32_t *unit, int kind, int number,
                            Dsrc_Data *item);

// Fills the name, unit and short name of every row of the main source and then of every MODE
// DATA row of its mode companion. unit: KEBO unit_label (first 50 characters); short_name: KEBO
// short_description (first 5; in the first row every character but the last that is not a letter
// or digit becomes "_"); name: the calibration set's or mode's MUBE name (trailing blanks
// removed, a blank when empty), the KEBO name of the item's sensor (SENSOR and the angle rows),
// the scan's KEBO long_description (SCAN), or the defaults "CAL_DATA<row>_SET_<n>",
// "<prefix><row>", "MODE<row>". A double quote, CR or LF in a text becomes "'" or a blank, so a
// row's quoted fields stay whole. Failing name look-ups leave the defaults; a failing unit number
// ends the conversion. The main source is current at the end.
void Z2P_ZOLK_data_parameters_for_PDS_format(ZOLKtoPDSdata *job);
