// The installation the companion-source tests run on: one instrument SPACE/M1/E1/INS whose
// virtual instruments are primary sources in several description variants and the companion
// sources they name (a 3-sensor magnetic field, a spacecraft potential, a start of spin), each
// with its MUBE description, catalogue entries and ZOLK files, all on 2004 day 10.
//
// Primary sources: sensors 0 and 1, aperture normals (0, 0, 1) and (1, 0, 0); every 4 s from
// 100 s to 120 s a sweep of 4 samples of 1 s each, in one file that ends in a file end. PRIM,
// PRIMNS and PRIMCHG name their field source "BFLD" followed by blanks.
// Field source BFLD: every 1.5 s from 99 s a record of (Bx, By, Bz), in two files with a loss of
// signal between 118.5 s and 120 s; its record at 112.5 s holds an unfilled Bx.
// Potential source SCPT: 2 s records from 100.5 s, none beginning at 106.5 s; its record at
// 112.5 s holds an unfilled value; the replace value is -99.
#pragma once

#include <cstdint>
#include <string>

namespace compinst {

// Virtual instruments of SPACE/M1/E1/INS, by number.
enum Source : int {
  PRIMARY = 1,           // PRIM: field, potential and start-of-spin sources
  PRIMARY_NO_SPIN,       // PRIMNS: the same without the start-of-spin section
  NO_SECTION,            // PNONE: no companion section
  CONSTANT,              // PCONST: constant pitch angles 30 and 150 degrees
  CONSTANT_MISSING,      // PCMISS: no constant angle for sensor 1
  NON_SCALAR,            // PNSCAL: field source BFLD3 and potential source SCPT3, not scalar
  UNKNOWN_NAME,          // PUNKN: a field source the hierarchy lacks
  OFF_LINE,              // POFFL: field source BFLDOFF, whose files are not on line
  NO_CATALOGUE,          // PNOCAT: field source CAT2/BFLDC, whose catalogue files are missing
  FIELD,                 // BFLD
  POTENTIAL,             // SCPT
  SPIN,                  // SPIN
  FIELD_NON_SCALAR,      // BFLD3
  POTENTIAL_NON_SCALAR,  // SCPT3
  FIELD_OFF_LINE,        // BFLDOFF
  PRIMARY_CHANGE,        // PRIMCHG: as PRIM, with a second description from DESCRIPTION_CHANGE on
  SHORT_FIELD,           // PSHORT: field source BFLDSH, whose data end before the primary's
  FIELD_SHORT,           // BFLDSH: BFLD's first SHORT_FIELD_RECORDS records, then a file end
};

constexpr int16_t YEAR = 2004, DAY = 10;
constexpr float REPLACE_VALUE = -99.0f;
constexpr double FIELD_RECORD_SECONDS = 1.5;
constexpr int32_t DESCRIPTION_CHANGE_SEC = 110;

// Writes the installation once per process and points the configuration and the catalogue at
// it.
void Install();

// The data key of a virtual instrument of INS, and of CAT2's BFLDC.
uint32_t Key(Source source);
uint32_t NoCatalogueFieldKey();

// The field of BFLD's record j (j from 0 at 99 s; j = FIRST_AFTER_GAP is the first after the
// gap, at 120 s), as the files hold it; UNFILLED_RECORD's Bx is the fill value.
struct Field {
  double x, y, z;
};
Field FieldOfRecord(int j);
double FieldRecordBegin(int j);      // seconds of day
constexpr int UNFILLED_RECORD = 9;   // begins at 112.5 s
constexpr int FIRST_AFTER_GAP = 13;  // begins at 120 s
constexpr int FIELD_RECORDS = 22;
constexpr int SHORT_FIELD_RECORDS = 7;  // BFLDSH's records end at 109.5 s

// The potential of SCPT's record beginning at `seconds`.
double PotentialAt(double seconds);
constexpr double FIRST_POTENTIAL = 100.5, LAST_POTENTIAL = 130.5;  // record begins
constexpr double POTENTIAL_RECORD_SECONDS = 2;
constexpr double POTENTIAL_MISSING = 106.5;   // no record begins here
constexpr double UNFILLED_POTENTIAL = 112.5;  // the record that holds no value

}  // namespace compinst
