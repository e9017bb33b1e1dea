// The command line of a batch run: the options that ArgInfoCreate takes out of argv, and the
// start and stop times given by -BTime and -ETime. Every message goes to standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A time of the command line: year, day of year, seconds of day, nanoseconds in the second.
struct ArgTime {
  int16_t year = 0;
  int16_t day = 0;
  int32_t seconds = 0;
  int32_t nanoseconds = 0;
};

// The options of a batch command line; a text is unset when its option was not given.
struct ArgInfo {
  std::optional<std::string> fName;  // -FName: the job file without extension, or an answer file
  std::optional<std::string> oName;  // -OName
  std::optional<std::string> cTbl;   // -CTbl, made the path $Vexor_GHOME/ctable/<value>
  std::optional<std::string> bTimeText;  // -BTime as given
  std::optional<std::string> eTimeText;  // -ETime as given
  int32_t g = -1;                        // -G; -1 when not given
  int32_t w = -1;                        // -W; -1 when not given or not above 0
  int32_t h = -1;                        // -H; -1 when not given or not above 0
  ArgTime bTime;                         // -BTime parsed
  ArgTime eTime;                         // -ETime parsed
};

// Parses a batch command line. First hands argc and argv to CheckVersionArg, which ends the
// process when "-version" is among them. Then walks argv from word 0: each of -FName, -G,
// -OName, -CTbl, -W, -H, -BTime and -ETime (exact, case-sensitive) followed by a value stores
// the value and is removed with its value from argv (ArgInfoShift), lowering *argc; the last
// occurrence of an option wins. An option without a value prints
// "\n No value for <option>.  Argument ignored.\n"; any other word after word 0 prints
// "\n The following command is invalid and is ignored:" and "  <word>\n" and stays. -G, -W and
// -H take the value's integer (as atoi, saturated); -W or -H not above 0 prints
// "\n Width of %d is invalid.  Width argument ignored.\n" (Height likewise) and stays -1.
// -BTime and -ETime are parsed by ParseArgTime, which ends the process when malformed. A -CTbl
// value becomes EnvDirPrefix("Vexor_GHOME", "ctable/" + value), or unset when that variable
// has no value (EnvDirPrefix reports it). The caller frees the record with ArgInfoDestroy.
ArgInfo *ArgInfoCreate(int *argc, char **argv);

// Frees a record made by ArgInfoCreate; null is ignored.
void ArgInfoDestroy(ArgInfo *info);

// Removes n words at position from argv: argv[i] = argv[i + n] for position <= i < argc - n,
// then the n freed slots at the end become null. Answers argc - n. n is limited to the words
// from position to argc.
int ArgInfoShift(char **argv, int position, int argc, int n);

// Reads "year/day:hours:minutes:seconds" with an optional ".fraction" into *out: year and day
// as given, seconds of day = hours x 3600 + minutes x 60 + seconds (each number as atoi into
// 16 bits, no range check), and nanoseconds = the whole milliseconds of the fraction, read from
// its first three digits. When a part up to the seconds is missing, prints
// "\n Invalid time: <text>   Aborting...\n" and ends the process with exit status 1.
void ParseArgTime(const char *text, ArgTime *out);
