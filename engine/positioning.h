// Positioning the opened source at the start of the range, and what follows it: the unit
// conversions of the rows and their value buffers.
#pragma once

#include <cstdint>

#include "catalogue/db/data_key.h"

class ZOLKtoPDSdata;

// Positions the main source (and its mode companion) at the begin of its range with the first
// row's reader record, keeping the rows' counts that the fine search overwrites (and clearing
// the pitch-angle source's); then sizes the reader records (Z2P_check_memory), sets up the unit
// conversions of the main rows and of the MODE DATA rows, leaves the azimuths out of the reads
// of the records that no conversion takes them from (no_angles), and gives every row its value
// buffer (swp_len values, 1 for MODE DATA rows). A source already positioned, or one that file_pos
// leaves unpositioned, ends the conversion with Z2P_NOT_POSITIONED (a real-time request sleeps
// 4 seconds instead); a negative file_pos status ends it with that status.
void Z2P_position_zolk_data(ZOLKtoPDSdata *job);

// Makes version `version` of the source current and sets up the unit conversion of every row of
// it not set up yet (data_type 0 or below, made positive): the table applications of the row's
// unit (Z2P_get_data_type_unit) for the row's KEBO record (number for CALIBRATION and MODE
// DATA, else the item's KEBO sensor), and with a quality column those of the data quality unit.
// Then makes version `back` current. A failing step ends the conversion with its status.
void Z2P_set_units_info(ZOLKtoPDSdata *job, DataKey key, const char *extension, int16_t version,
                        int16_t back);

// Sets the row count of ex's pitch-angle source to 0 when ex has one (the reader's fine search
// writes into it); ex is current afterwards.
void Z2P_clear_pitch_count(const struct EX_INFO *ex);

// Gives every row of the current source that has none a value buffer of count values (at least
// one), all the fill value; memory running out ends the conversion with Z2P_NO_VALUE_MEMORY.
void Z2P_last_sweep_values(ZOLKtoPDSdata *job, int count);

// Makes row's value buffer hold at least count values (new ones the fill value); false when
// memory ran out (the buffer is then unchanged).
bool Z2P_value_room(struct tab_data *row, int count);
