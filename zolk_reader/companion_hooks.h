// Where the reader meets a source's derived companions (pitch angles, spacecraft potential,
// start of spin): their set-up when a source opens or changes description, their release,
// their positioning with the source and the values they add to a read. Until the companions are
// built these hooks behave as for a description without such sections.
#ifndef ZOLK_READER_COMPANION_HOOKS_H
#define ZOLK_READER_COMPANION_HOOKS_H

#include "zolk_reader/zolk_internal.h"

// Sets up, on the current source, each companion its description wants and that is not set up
// yet, for the range begin to end; the current source is current again afterwards. Returns 1 or
// a set-up status.
int ir_setup_companions(const request_time &begin, const request_time &end);

// Releases the companions of a source before its description changes.
void ir_release_companions(EX_INFO *ex);

// Positions the companions of the current source with it. Returns 1 or a positioning status.
int ir_position_companions(ZOX_DATA *rec);

// Fills the pitch angles and potential of a read that delivered values. Returns 1 or a status.
int ir_fill_companion_values(char advance, char full, int16_t sensor, ZOX_DATA *rec);

#endif
