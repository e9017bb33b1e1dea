// The installation of the source-tree tests: one project SPACE with one satellite M1 and one
// experiment E1, holding the instruments INS (virtual instruments ABC, ABD, CAL, MOD, NOK) and
// ANT (ANV), with the dBase catalogue; KEBO files go where the KEBO cache looks first. Each
// test starts from the configuration as read (no KEBO nodes made yet) and an empty KEBO cache.
#pragma once

#include <string>

#include "catalogue/db/data_key.h"
#include "catalogue/util/strhier.h"
#include "tools/fixtures/kebo_instrument_writer.h"

namespace sourcetree {

// Writes the installation (once) and points the process at it; then reads the configuration
// afresh and empties the KEBO cache.
void Fresh();

// The root of the installation (ORMAK_HOME and HOME).
std::string Root();

// The data key of instrument (1 INS, 2 ANT) and virtual instrument (1-based in its list).
DataKey KeyOf(int instrument, int virtualInstrument);

// The configuration node SPACE/M1/E1/<instrument>/<vinst>.
StrHierNode *VirtualNode(const char *instrument, const char *vinst);

// Writes the instrument's KEBO file (its vinst names the virtual instrument).
void WriteKebo(const zolk::fixtures::KeboInstrumentDesc &instrument);
// Removes the KEBO file of vinst.
void RemoveKebo(const std::string &vinst);

}  // namespace sourcetree
