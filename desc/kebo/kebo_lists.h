// KEBO list queries: answers composed of several single-field reads (the units of a sweep or
// scan, the sensors and names of a group, the names of a data type, calibration sensor sets,
// flags with defaults), and the helpers the engine reads unit tables and unit lists with.
//
// Every function takes the data key and the source's extension first (the extension is passed
// on and not used) and answers 1 or the KeboError code of the first read that failed; elements
// written before a failure stay in the caller's buffers. Arrays are given with their capacity
// in elements and are never written beyond it: a longer answer is cut. Text lists are arrays of
// KeboText slots, each text cut to its slot.
#pragma once

#include <cstddef>

#include "desc/kebo/kebo_codes.h"
#include "desc/kebo/kebo_sources.h"

// --- Units of a scan ------------------------------------------------------------------------
// The scan form takes the scan number; the sweep form takes a sensor number and first reads
// the sensor's scan_block_info (its failure ends the query) to learn the scan. The array
// questions first read the scan's num_units (failure: -538) and then one field per unit.

// Scan<s>.num_units.
int ScanNUnits(DataKey key, const char *ext, int scan, int *count);
int SweepNUnits(DataKey key, const char *ext, int sensor, int *count);

// units_index of every unit; the first absent one ends the answer with its code.
int ScanUnitNums(DataKey key, const char *ext, int scan, int *units, size_t capacity);
int SweepUnitNums(DataKey key, const char *ext, int sensor, int *units, size_t capacity);

// var_units of every unit; an absent one gives 0.
int ScanVarUnitNums(DataKey key, const char *ext, int scan, int *units, size_t capacity);
int SweepVarUnitNums(DataKey key, const char *ext, int sensor, int *units, size_t capacity);

// var_units_ub of every unit; an absent one gives 0.
int ScanVarUnitUbNums(DataKey key, const char *ext, int scan, int *units, size_t capacity);
int SweepVarUnitUbNums(DataKey key, const char *ext, int sensor, int *units, size_t capacity);

// spacing of every unit; the first absent one ends the answer with its code.
int ScanUnitFmts(DataKey key, const char *ext, int scan, char *formats, size_t capacity);
int SweepUnitFmts(DataKey key, const char *ext, int sensor, char *formats, size_t capacity);

// bin_location of every unit; an absent one gives the char 0.
int ScanVarUnitFmts(DataKey key, const char *ext, int scan, char *formats, size_t capacity);
int SweepVarUnitFmts(DataKey key, const char *ext, int sensor, char *formats, size_t capacity);

// scan_qvt_sensor, v_scan_qvt_sensor and v_scan_ub_qvt_sensor of scan unit `unit`.
int ScanQVTSensor(DataKey key, const char *ext, int scan, int unit, int *sensor);
int SweepQVTSensor(DataKey key, const char *ext, int sensor, int unit, int *qvtSensor);
int ScanVQVTSensor(DataKey key, const char *ext, int scan, int unit, int *sensor);
int SweepVQVTSensor(DataKey key, const char *ext, int sensor, int unit, int *qvtSensor);
int ScanVUBQVTSensor(DataKey key, const char *ext, int scan, int unit, int *sensor);
int SweepVUBQVTSensor(DataKey key, const char *ext, int sensor, int unit, int *qvtSensor);

// --- Groups ---------------------------------------------------------------------------------
// A group's members are its Group<g> int list when the file states one (up to 4,999 sensor
// numbers, ending at the first -1); otherwise every sensor whose group_num is g, derived from
// the sensors and then stored as Group<g> in the cache slot, so that later queries read it
// directly until the file is reloaded. A derivation that fails part-way stores nothing.

// The number of sensors of group g.
int GroupNumberSensors(DataKey key, const char *ext, int group, int *count);
// Sensor<e>.component of each member e, in list order, one per slot.
int GroupCompNames(DataKey key, const char *ext, int group, KeboText *names, size_t slots);
// Sensor<e>.name of each member e, in list order, one per slot.
int GroupSenNames(DataKey key, const char *ext, int group, KeboText *names, size_t slots);

// The item numbers (what 8 for DTKeboNums, 9 for DTMubeNums) of every sensor of group g, or
// with data type 4 of every mode whatever g. DTNumsByGroup is their common body (what: the
// code to read). Nothing is stored.
int DTKeboNums(DataKey key, const char *ext, int dataType, int group, int *numbers,
               size_t capacity);
int DTMubeNums(DataKey key, const char *ext, int dataType, int group, int *numbers,
               size_t capacity);
int DTNumsByGroup(DataKey key, const char *ext, int what, int dataType, int group, int *numbers,
                  size_t capacity);

// --- Other lists and flags ------------------------------------------------------------------

// The names (what 21) of items 0 to count - 1 of a data type, count being its what 24.
int DataTypeNames(DataKey key, const char *ext, int dataType, KeboText *names, size_t slots);

// CalSet<c>.number_cal_sensors; num_sensors when that is 1 and the set's first
// cal_based_on_sensor value is -1 (the set covers every sensor).
int CalNSets(DataKey key, const char *ext, int cal, int *count);
// CalSet<c>.cal_based_on_sensor; 0 to num_sensors - 1 when its first value is -1.
int CalSenSets(DataKey key, const char *ext, int cal, int *sensors, size_t capacity);

// Flags with defaults; they never fail (always 1): an absent or invalid value, or a KEBO file
// that cannot be loaded, gives the default.
// CalSet<c>.source when it is V, S or A in either case, else 'V'.
int CalSrcFlag(DataKey key, const char *ext, int cal, char *flag);
// 1 when Moments.moment_mass is present, else 0.
int MomentsDefined(DataKey key, const char *ext, int *defined);
// flow_into when it is Y, N, y or n, else 'Y'.
int FlowIntoDefined(DataKey key, const char *ext, char *flag);

// num_bin_sets; when it is not 0, the num_units of the scan of the sensor's scan_block_info.
int BinIndex(DataKey key, const char *ext, int sensor, int *index);

// --- Routing of ReadKebo --------------------------------------------------------------------

// When what and dataType name a list query, answers it into out (size bytes, as ReadKebo
// describes) with *status its result, and returns true; otherwise returns false.
bool KeboListQuery(DataKey key, const char *ext, int dataType, int number, int subNumber, int what,
                   void *out, size_t size, int *status);

// --- Helpers for the engine -----------------------------------------------------------------

// The table applications of unit subNumber of the record (dataType, number): *numTables =
// Unit<u>.num_tables; when not 0, flags[i] = the low byte of tbl_app_flag[i] and opers[i] =
// tbl_app_oper[i] for i below it. flags and opers each hold capacity elements; a num_tables
// that is negative, above capacity or above 127 is refused with -568 and nothing written.
// Answers 1 or the first failure code.
int get_tbl_app_oper(DataKey key, const char *ext, int dataType, int number, int subNumber,
                     char *numTables, char *flags, int *opers, size_t capacity);

// The unit numbers (what 19) of a record, in an array of *count ints (what 17) that the caller
// frees with free(). Success: *status 1 and the array (never null, also for no units).
// Failure: null with *status the failure code (-538 for a negative count), or 0 when the array
// cannot be allocated.
int *max_data_units(DataKey key, const char *ext, int dataType, int number, int *status,
                    int *count);

// The units of a sensor's sweep: *count (what 17), *units an array of them (what 19) that the
// caller frees with free(), *max the last of them, or -1 (no unit) when the sweep has none.
// Answers 1; on failure the code (-538 for a negative count, 0 when the array cannot be
// allocated) with *units and *max unchanged.
int max_swp_units(DataKey key, const char *ext, int sensor, int *max, int **units, int *count);
