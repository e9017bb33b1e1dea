// Getting a conversion's data ready before its rows are made: fetching the files of the range
// that are not on line (promotion, for the source and its pitch-angle source), expanding the
// item list to all sensors of the first item's group, and opening the source.
#pragma once

#include <cstdint>

#include "catalogue/db/data_key.h"

class ZOLKtoPDSdata;

// Fetches the main source's off-line files of the range and, when an item asks for pitch
// angles, those of its pitch-angle source (Z2P_promote_zolk_pa_data with a new version).
void Z2P_check_zolk_file_status(ZOLKtoPDSdata *job);

// Fetches the off-line files of the range of the source key (MUBE, header, data and KEBO
// files) through a new promotion object of the job (mode 0 the main source, 1 the pitch-angle
// source): answers 1 when nothing was missing or all were fetched. A list that cannot be built
// ends the conversion with Z2P_PROMOTE_LIST_FAILED (mode 1: Z2P_PITCH_PROMOTION_FAILED), a
// failed fetch with Z2P_PROMOTION_FAILED (mode 1: Z2P_PITCH_PROMOTION_FAILED).
int Z2P_check_zolk_data_online(ZOLKtoPDSdata *job, DataKey key, int mode);

// Opens the source for the range as instance `version`, asks for its pitch-angle source and
// fetches that source's files when they are not on line; when they are, lists them all the same,
// so that files another conversion fetched stay on line while this one reads them (they are
// shared through the job's promotion object). Then releases the reader's records
// (the source is opened again later, on a fresh reader). A failing open (also 1200, nothing
// catalogued) or status query ends the conversion with its status.
void Z2P_promote_zolk_pa_data(ZOLKtoPDSdata *job, DataKey key, const char *extension,
                              int16_t version);

// Adds after the first item, in KEBO sensor order, one copy of it for every other KEBO sensor
// of its group whose MUBE sensor has no item yet (one item per MUBE sensor). A failing KEBO or
// MUBE query ends the conversion with its status; a MUBE sensor number outside the
// description's sensors with -557 ("KEBO: Invalid Sensor Number").
void Z2P_select_all_sensors(ZOLKtoPDSdata *job);

// Opens the source for the job's range: a new version for the job, the archive's own files
// (the extension emptied), with its mode companion when bit 1 of the KEBO data type mask is
// set; then makes the rows (Z2P_allocate_data_zolk). A failing open (also 1200) ends the
// conversion with its status.
void Z2P_count_zolk_sources(ZOLKtoPDSdata *job);
