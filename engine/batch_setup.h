// The batch run's set-up of the job: the job or answer file named by -FName, the start and stop
// overrides of -BTime and -ETime, and the check of the changed times.
#pragma once

struct ArgInfo;
struct ZolkTimeStruct;
class ZOLKtoPDSdata;

// Loads the job from the file -FName names and applies the overrides; ends the process with exit
// status -1 (after its message on standard output) when -FName is missing ("The filename must be
// specified using the -FName tag."), the file cannot be opened ("Can't open the file <path>") or
// does not read (the reader's message), or the overrides leave the start not before the stop.
// A name ending in ".ans" is an answer file: it is read as named and then removed (also when it
// does not read); any other name gets ".Z2P" appended and the file is never changed. Then the
// unused options are named ("-CTbl argument is unused by this application." and likewise -G,
// -W, -H, -OName), and -BTime / -ETime set the start / stop: year, day of year, seconds of day,
// the residual in nanoseconds and the "yyyyddd hh mm ss" text.
void Z2P_batch_setup(ArgInfo *args, ZOLKtoPDSdata *job);

// True when the start of the time block is not before its stop, both brought into their days
// with their residuals (a START of 24:00:30 on one day lies after 00:00:00 of the next).
bool Z2P_check_new_times(ZolkTimeStruct *time);
