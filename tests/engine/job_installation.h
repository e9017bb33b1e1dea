// The installation the job tests run on: the virtual instruments SPACE/M1/E1/INS/ABC to ABF
// (level numbers 1 to 4) with the dBase catalogue, KEBO files under the home directory where
// the KEBO cache looks first, and a switch to an SQLite catalogue that lists a source's
// description. Made once per test program.
#pragma once

#include <string>

#include "catalogue/db/data_key.h"
#include "tools/fixtures/kebo_instrument_writer.h"
#include "tools/fixtures/mube_description_writer.h"

namespace jobtest {

// Makes the installation (once) and points the process at it with the dBase catalogue.
void Install();
// The root of the installation (ORMAK_HOME and HOME).
std::string Root();

// The virtual instruments and their keys.
extern const char *const kVirtualNames[4];  // "ABC", "ABD", "ABE", "ABF"
DataKey KeyOf(const std::string &virtualName);

// Writes the instrument's KEBO file (its vinst names the source). Each virtual instrument
// gets one description per test program: the KEBO cache keeps what it read.
void WriteKebo(const zolk::fixtures::KeboInstrumentDesc &instrument);

// Writes the text-format MUBE description of virtualName into the archive and an SQLite
// catalogue that lists it (and every source in its hierarchy table), and makes that
// catalogue the back end. UseDBase goes back to the dBase catalogue.
void UseSqliteWithDescription(const std::string &virtualName,
                              const zolk::fixtures::MubeDescription &description);
void UseDBase();

}  // namespace jobtest
