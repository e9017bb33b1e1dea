// The row records of a conversion: one per output row kind of each data item, made on the main
// source's record in item order (SENSOR, START AZ, STOP AZ, PITCH ANGLE, CALIBRATION, SCAN), and
// the MODE DATA rows on the mode companion's record. See tab_data.h for the records themselves.
#pragma once

#include <cstdint>

class Dsrc_Data;
class ZOLKtoPDSdata;
struct EX_INFO;
struct ZOX_DATA;

// One int field (what) of the KEBO record (dataType, number) of the job's source. A failing query
// ends the conversion with its status.
int Z2P_kebo_record_number(ZOLKtoPDSdata *job, int dataType, int number, int what);

// The source's KEBO data type mask (KeboWhat 7): bit 0 the quality column, bit 1 mode data. A
// failing query ends the conversion with its status.
int Z2P_kebo_data_type_mask(ZOLKtoPDSdata *job);

// Whether the table has the quality column: the flag the main source's first row (the first
// item's SENSOR row) was made with, from the mask above; false for a null source or one without
// rows. The table's rows and the label follow it, so one conversion asks the KEBO description
// once and its table and label always agree.
bool Z2P_quality_column(const EX_INFO *main);

// Makes the rows of every item on the main source (which must be open with the job's version)
// and, with a mode companion, one MODE DATA row per mode on the companion; every row carries
// the stop time given (brought into its day) and its item's last-item flag. Per item: a SENSOR
// row (with the quality-column flag), a START AZ, STOP AZ and PITCH ANGLE row for Ancillary
// bits 1, 2 and 4; for bit 8 the CALIBRATION rows (none, and no SCAN row, when every
// calibration set has scope 1 and the item is not the last; else one per KEBO calibration set
// whose SOURCE flag is "V", or one per MUBE calibration set when KEBO lists none); a SCAN row
// unless the item has no scan or Z2P_same_scan says one SCAN row serves and the item is not the
// last. Every failure ends the conversion through processErrorCode(status, 1).
void Z2P_allocate_data_zolk(ZOLKtoPDSdata *job, int16_t endYear, int16_t endDay, int32_t endSeconds,
                            int32_t endNanoseconds);

// Appends one row of the kind (OutputRowKind) and KEBO number to the current source's array:
// the item, the stop time, the data type negated (its unit conversion is not set up yet), the
// MUBE sensor of the item's KEBO sensor, for CALIBRATION and MODE DATA rows the MUBE number of
// the set or mode (else the MUBE sensor), the reader record zox, the quality-column and last-item
// flags, the quality fill value. A MUBE number outside the source's sensors, calibration sets
// or modes ends the conversion (-557, -556 or -555); so do a failing KEBO query and memory
// running out (Z2P_NO_ROW_MEMORY for the first row, Z2P_NO_ROW_EXPANSION after).
void Z2P_alloc_zolk_data_item(ZOLKtoPDSdata *job, int16_t endYear, int16_t endDay,
                              int32_t endSeconds, int32_t endNanoseconds, Dsrc_Data *item, int kind,
                              int number, int qualityColumn, int lastItem, ZOX_DATA *zox);

// 1 when every selected sensor of the current source reads the scan tables of the item's scan
// unit at the same offsets as the first selected sensor (so one SCAN row serves them all), else
// 0 (also when no sensor is selected). A source without sensors ends the conversion with
// Z2P_NO_SCAN_MEMORY; a failing KEBO or MUBE query with its status.
int Z2P_same_scan(ZOLKtoPDSdata *job, Dsrc_Data *item, int sensor);
