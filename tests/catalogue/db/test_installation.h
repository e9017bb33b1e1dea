// The installation the catalogue tests run on: a temporary ORMAK_HOME with a configuration
// hierarchy and catalogue items, read into the process with CfgInit and the dBase back end.
#pragma once

#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "tools/fixtures/dbf_writer.h"

namespace testinst {

// Hierarchy of the installation:
//   SPACE / M1 / E1 / INS   virtual instruments ABB, ABC, ABD: DatabasePath, PostTimePath
//                           and RealTimePath ("/rt%") set
//   SPACE / M1 / E1 / BARE  virtual instrument XYZ: no items at all
//   WIDE  / W1 .. W16       mission W16 does not fit the key; W1 / X1 / Y1 holds V001 .. V128,
//                           and V128 does not fit the key
// Made once per process in a fresh temporary directory, below a directory of a long name.
void Install();

// The installation's directory.
const std::string &Root();
// Stem of the INS catalogue files, and the PostTimePath path of INS's sources.
std::string InsStem();
std::string InsPostPath();

// Keys of SPACE/M1/E1/INS/<name> and SPACE/M1/E1/BARE/XYZ.
DataKey InsKey(int virtualNumber);
DataKey BareKey();

// Writes INS's catalogue pair from entries (the directories are made as needed).
void WriteInsCatalogue(const std::vector<zolk::fixtures::CatalogueEntry> &entries);
// Removes INS's catalogue files.
void RemoveInsCatalogue();

// A catalogue entry of INS (header/data unless description is set).
zolk::fixtures::CatalogueEntry Entry(const char *virtualName, int beginYear, int beginDay,
                                     long beginMsec, int endYear, int endDay, long endMsec,
                                     bool description = false);
// An entry of INS's virtual instrument virtualNumber (1 ABB, 2 ABC, 3 ABD) within 2004,
// carrying its data key for the SQL catalogues.
zolk::fixtures::CatalogueEntry InsEntry(int virtualNumber, int day, long beginMsec, int endDay,
                                        long endMsec, bool description = false);
// Entries of INS within 2004: ABB over days 5 to 9; ABC three on day 7 (the second begins
// where the first ends, a gap of half an hour follows) and two overlapping ones on day 8; ABD
// one inside ABC's gap on day 7; a description of ABC on day 7.
std::vector<zolk::fixtures::CatalogueEntry> InsDayEntries();

// Milliseconds of day of a clock time.
long Msec(int hour, int minute, int second = 0);

}  // namespace testinst
