// The conversion: create_PDS_data runs one whole conversion of the job to its end, from the
// checks of the item list to the product and the clean-up. The window's "Create PDS File" and
// the batch run call it; a fatal error ends it through ZOLKtoPDSdata::processErrorCode (thrown
// to the window as a ZOLKtoPDSerror*, or ending a batch run with exit status -1).
#pragma once

class ZOLKtoPDSdata;

// Runs the conversion: clears the output base name; refuses an empty item list
// (Z2P_NO_DATA_ITEMS) and QVT items (a SOURCE flag that cannot be read: Z2P_QVT_FLAG_UNREADABLE;
// any QVT item: Z2P_QVT_MIXTURE); sets the items' unit values (Z2P_set_val2); acquires the data
// and writes the product (Z2P_acquire_zolk_data); then demotes the fetched files, reports the
// product (Z2P_remove_file), frees the rows and the reader's records and cuts an item list
// expanded to all sensors back to its first item. Answers 1, or 0 when a continued conversion
// that this one started failed (its own product is complete).
int create_PDS_data(ZOLKtoPDSdata *job);

// Sets every item's data unit value and, when it has a scan, its scan unit value from the KEBO
// unit lists of its sensor (Att_Data::SetupUnitValues); a failing list or a unit row outside
// its list ends the conversion with its status.
void Z2P_set_val2(ZOLKtoPDSdata *job);

// Initialises the reader, fetches the off-line files, expands the items to all sensors when the
// job asks for it, opens the source and makes the rows, positions it, names the product (a No to
// the overwrite question ends the conversion here, silently), gives the guest notice and runs
// the passes. A real-time request ends the conversion with Z2P_REALTIME_REQUEST.
void Z2P_acquire_zolk_data(ZOLKtoPDSdata *job);
