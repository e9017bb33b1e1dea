// The continued conversion: when the number of samples per record changes inside the range, the
// rest of the range becomes a product of its own, made by a second run of this program on an
// answer file (the job with the start moved to the record that changed).
#pragma once

struct record_time;
class ZOLKtoPDSdata;

// Writes the job with its start moved to sampleBegin (to the next whole minute when that lies in
// the same minute of the same day as the job's start, so the two products get different names)
// and the all-sensors flag cleared to a new answer file in the temporary directory
// ("Z2P_<pid>.ans", created exclusively, never through a planted file or link), restores the
// job's start and flag, and runs "<programPath> -FName <answer file>" without a shell, waiting
// for it. An answer file that cannot be created or written ends the conversion with
// Z2P_NO_LAYOUT_FILE (the job restored first). A second run that fails is reported and marked
// on the job (getContinuedRunFailed).
void Z2P_continue_conversion(ZOLKtoPDSdata *job, const record_time &sampleBegin);
