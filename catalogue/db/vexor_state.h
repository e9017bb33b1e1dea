// State shared by the files of the dBase back end: the initialised mark and the error text.
#pragma once

#include "catalogue/util/strhier.h"
#include "catalogue/db/data_key.h"

// True once Vexor_dbInitialize ran and until Vexor_dbClose.
bool vexor_initialised();
// Records the text of the back end's last failure (printf form), whole.
void vexor_record_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The configuration node of the virtual instrument a key names; null when a level number is 0
// or the hierarchy lacks it.
StrHierNode *vexor_node_of_key(DataKey key);
