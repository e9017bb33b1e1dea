// The passes of a conversion: each reads the next record of every SENSOR row, converts the
// values of every row and appends the pass to the table, until the stop time, the end of the
// data, a loss of data, or a change of the number of samples per record (where a continued
// conversion takes over the rest of the range). Memory stays flat: a pass is written as soon as
// it is converted, and nothing grows with the number of records.
#pragma once

#include <cstdint>

class Time_Block;
class ZOLKtoPDSdata;

// Status of a pass that is not written: the stop was passed, or a continued conversion took
// over the rest of the range.
enum { Z2P_PASS_NOT_WRITTEN = 999 };

// Runs the passes with a sample span and a sensor-set span, writing each pass that is not
// Z2P_PASS_NOT_WRITTEN and stopping after the pass that ends the data or meets a loss of data,
// clearing the value buffers between passes; then ends the product (Z2P_close_PDS_format_file).
void Z2P_zolk_pback(ZOLKtoPDSdata *job);

// One pass: reads (Z2P_pback_zolk_data_pointers) and converts (Z2P_pback_zolk_process_data);
// after a loss of signal or a file end moves on to the next data (Z2P_pback_zolk_los_next_file).
// Answers 1, Z2P_PASS_NOT_WRITTEN (then, on a single-sample source in the middle of its
// packing, the pass's MODE DATA rows are written) or Z2P_END_OF_DATA.
int Z2P_pback_zolk_acquire_data(ZOLKtoPDSdata *job, Time_Block *samples, Time_Block *sensorSet,
                                int pass);

// Reads the next record of every SENSOR row (only the last item's row advances the reader),
// sets every row's read status and sample count, the spans of the pass, and the first row's
// set_advanced. Answers the status of the last read, or Z2P_PASS_NOT_WRITTEN when the sample
// begins after the stop time or the number of samples changed (a continued conversion then
// took over). A negative read status ends the conversion with it.
int Z2P_pback_zolk_data_pointers(ZOLKtoPDSdata *job, Time_Block *samples, Time_Block *sensorSet,
                                 int16_t version, int pass);

// Converts the values (and the quality of SENSOR rows) of every row that has data in this pass
// into its value buffer, and the MODE DATA rows from the record read last. A failing conversion
// ends the conversion with its status.
void Z2P_pback_zolk_process_data(ZOLKtoPDSdata *job);

// Sets the first values of every row to the fill value before the next pass.
void Z2P_zolk_reset_system(ZOLKtoPDSdata *job, Time_Block *samples, Time_Block *sensorSet);

// *flag 1 when the main source or its mode companion has met a loss of data, else 0.
void Z2P_los_status(ZOLKtoPDSdata *job, uint8_t *flag);

// Marks a loss of data on the main source and its mode companion; the main source is current
// afterwards.
void Z2P_set_los_flag(ZOLKtoPDSdata *job);

// Moves the source on to the data after the last sample read: 1 when it is positioned there or
// the data ended (loss of data marked), Z2P_END_OF_DATA when the next data begin after the stop
// or no later than where the source was last moved to. A failing step ends the conversion.
int Z2P_pback_zolk_los_next_file(ZOLKtoPDSdata *job, int flag);
