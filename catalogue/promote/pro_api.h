// The plain-function interface of the promotion library: a promotion job behind an untyped
// handle, for plain-function code (the KEBO cache fetches a missing KEBO file through
// pro_PromoteKEBO). Every function that answers a status answers 1 for success, except
// pro_DemoteAll, which answers 1 for a failed removal.
#pragma once

#include "catalogue/db/data_key.h"
#include "catalogue/util/ormak_types.h"

extern "C" {

// A new job named "UNKNOWN" with fetch flag 0 over the span from the begin to the end time;
// it reports to the status display when xstatus is 1. The caller frees it with
// pro_FreePromote.
void *pro_InitPromote(int beginYear, int beginDay, long beginMsec, int endYear, int endDay,
                      long endMsec, int xstatus);
// The same with the job's name and fetch flag.
void *pro_InitPromoteNamed(int beginYear, int beginDay, long beginMsec, int endYear, int endDay,
                           long endMsec, int xstatus, const char *name, ORMAK_BOOL flag);
// Adds a source to the job (nothing for a null handle or key 0).
void pro_AddSource(void *handle, DataKey key);
// 1 when the job's sources have header, data, description or KEBO files of the span that are
// not on line (they are listed for pro_PromoteAll), else 0 (also for a null handle).
int pro_NeedToPromote(void *handle);
// Fetches what the job listed: 1 when everything was fetched, else 0 (0 for a null handle).
int pro_PromoteAll(void *handle);
// Removes the files the job fetched: 0 when every removal succeeded (or none was needed),
// 1 when a removal failed; 0 for a null handle. Unlike the other functions here, 1 reports the
// failure.
int pro_DemoteAll(void *handle);
// Deletes the job; nothing for a null handle.
void pro_FreePromote(void *handle);
// Fetches the KEBO file of key when it is not on line (no status display); the file stays on
// the disk. 1 when it was fetched, 0 when there was nothing to fetch or the fetch failed.
int pro_PromoteKEBO(DataKey key);
// Fetches the binary description files of key over the span when they are not on line:
// 1 when fetched, else 0.
int pro_PromoteMUBE(DataKey key, short beginYear, short beginDay, long beginMsec, short endYear,
                    short endDay, long endMsec);

}  // extern "C"
