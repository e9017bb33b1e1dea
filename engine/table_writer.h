// The PDS table <base>.CSV: opened on the first pass, one row per row record of the main source
// and pass (and the MODE DATA rows of the mode companion when the pass moved to a new sensor
// set), closed with the label at the end, or the message that no data were processed.
//
// A row: the begin and end of the time span, the row kind's label in double quotes, the kind's
// number, the row's name and unit in double quotes, its n values as "%13.6e" (an empty field for
// a missing one) and, when the source has a quality column, the quality field; fields separated
// by commas, the row ended by CR LF. Every row has 6 + n fields, one more with the quality column.
#pragma once

class Time_Block;
class ZOLKtoPDSdata;

// Writes one pass: on pass 0 first appends ".CSV" to the job's output base name, creates the
// product's table to become that file (written under a temporary name until the product is
// finished; failure: Z2P_TABLE_OPEN_FAILED) and keeps the begin of the sample span as the
// product's begin; then the pass's rows (Z2P_ZOLK_data_to_PDS_format_file).
void Z2P_create_PDS_format_ZOLK_data_file(ZOLKtoPDSdata *job, Time_Block *samples,
                                          Time_Block *sensorSet, int pass);

// Appends one table row per row record of the main source, in array order, with the time
// fields of the sample span; then, when the source has a mode companion and the pass moved to a
// new sensor set (the first row's set_advanced), one MODE DATA row per companion row with the
// time fields of the sensor-set span, counting it in the row's mode_rows. The quality column
// is there when the rows were made with it (Z2P_quality_column). A table that cannot be written
// ends the conversion with Z2P_TABLE_OPEN_FAILED.
void Z2P_ZOLK_data_to_PDS_format_file(ZOLKtoPDSdata *job, Time_Block *samples,
                                      Time_Block *sensorSet);

// Appends the two time fields of the span (begin and end) to the table.
void Z2P_time_to_PDS_format_file(ZOLKtoPDSdata *job, Time_Block *span);

// Appends the MODE DATA rows of a pass in which the stop was reached, with n the samples of the
// main source's first row. Nothing when the table is not open or there is no mode companion.
void Z2P_ZOLK_mode_to_PDS_format_file(ZOLKtoPDSdata *job, Time_Block *sensorSet);

// Ends the product. With the table open: writes the label (Z2P_create_PDS_label_file), closes
// the table and publishes both under their own names, replacing an older product of that name
// (a failing close or rename ends the conversion with Z2P_TABLE_OPEN_FAILED, the older product
// then as it was unless the label alone failed to appear). Otherwise reports "No data was processed
// for the time period selected; therefore, no file was generated." ("User Beware") and clears the
// remove-file flag.
void Z2P_close_PDS_format_file(ZOLKtoPDSdata *job, Time_Block *samples, int passes, int flag);
