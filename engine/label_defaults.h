// The default DESCRIPTION and NOTE texts of a job's label, made from its data key when the data
// source is chosen. They name the virtual instrument (or, when the catalogue does not know the
// key, the key itself) and hold the placeholders "$START_TIME", "$STOP_TIME", "$FILE_NAME" and
// "$ORB_NO" that the label writer fills in or leaves for later processing.
#pragma once

#include "catalogue/db/data_key.h"

class ZOLKtoPDSdata;

// Sets the job's description to "This file contains data acquired for the virtual instrument
// <name>\n" (or "... for the ZOLK data_key = <key>\n") followed by
// "between $START_TIME and $STOP_TIME.\n".
void Z2P_update_PDS_description(ZOLKtoPDSdata *job, DataKey key);

// Sets the job's note to "$FILE_NAME contains data acquired for the virtual instrument
// <name>.\n" (or "... for the ZOLK data_key = <key>.\n"), "The file covers the time period
// $START_TIME to\n" and "$STOP_TIME (orbit(s) $ORB_NO).\n".
void Z2P_update_PDS_note(ZOLKtoPDSdata *job, DataKey key);
