// The installation the promotion tests run on: a temporary ORMAK_HOME whose configuration
// names the stand-in fetch programs, a dBase catalogue per instrument, an archive directory
// (PostTimePath) and a KEBO directory, read into the process with CfgInit and dbInitialize.
//
// Hierarchy SPACE / M1 / E1 / <instrument> / <virtual instruments>:
//   INS     ABC, ABD, AB, ABCD, EMPTY, FRESH        NetID "alpha"
//   TWO     VA                                      NetID "down", "up"
//   NOSRV   VN                                      no NetID
//   NOPOST  NP                                      no PostTimePath
//   ODD     "K 'a;b"                                NetID "srv 'x'; touch <root>/pwned", its
//                                                   Gulvane in a directory with a blank
//   SOLO    S1                                      own catalogue, NetID "alpha"
//   MIR     MA, MB, "O'Q", MC                       NetID "127.0.0.1" (the remote catalogue)
//   MDOWN   MD                                      NetID "127.0.0.2" (no server answers)
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "catalogue/promote/promote.h"
#include "tools/fixtures/dbf_writer.h"

namespace promotetest {

// Writes the installation, sets the environment (ORMAK_HOME, TEMP, USER, HOME, STANDIN_LOG)
// and reads the configuration; once per process.
void Install();

const std::string &Root();
// The PostTimePath directory (all instruments but NOPOST) and the KEBO directory.
std::string Archive();
std::string KeboDir();
// The stand-ins' call log and the display's line log.
std::string CallLog();
std::string DisplayLog();
// The user's status display port file.
std::string PortFile();

// The key of SPACE/M1/E1/<instrument>/<virtual>.
DataKey Key(const char *instrument, const char *virtualInstrument);

// A catalogue row (header/data unless description is set).
zolk::fixtures::CatalogueEntry Row(const char *virtualName, int beginYear, int beginDay,
                                   long beginMsec, int endYear, int endDay, long endMsec,
                                   bool description = false);
// Replaces the catalogue of the instrument of key with rows; RemoveCatalogue deletes it.
void WriteCatalogue(DataKey key, const std::vector<zolk::fixtures::CatalogueEntry> &rows);
void RemoveCatalogue(DataKey key);

// A job named name over 2004 day 5 from 01:30 to 01:45 for the sources given, without
// status display.
std::unique_ptr<Promote> Job(const std::vector<DataKey> &keys, const char *name = "ZOLKtoPDS");

// Empties the archive, the KEBO directory and the logs, and clears the stand-ins' switches.
void Reset();

// Milliseconds of day of a clock time.
long Msec(int hour, int minute, int second = 0);

}  // namespace promotetest
