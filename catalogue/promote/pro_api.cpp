// The pro_* functions: a Promote object behind an untyped handle (see pro_api.h).
#include "catalogue/promote/pro_api.h"

#include "catalogue/promote/promote.h"

namespace {

Promote *AsPromote(void *handle) { return static_cast<Promote *>(handle); }

// Lists the files of flags for one source that are not on line and fetches them, with a job
// of its own that reports to no display; what it fetches stays on line. 1 when something was
// listed and fetched.
int PromoteOneSource(Promote &job, DataKey key, int flags) {
  job.SetKeepFetched(true);
  job.AddSource(key);
  job.SetXStatus(0);
  return job.BuildDBList(flags, FILE_OFFLINE, 1000) > 0 ? job.PromoteList() : 0;
}

}  // namespace

extern "C" {

void *pro_InitPromote(int beginYear, int beginDay, long beginMsec, int endYear, int endDay,
                      long endMsec, int xstatus) {
  return pro_InitPromoteNamed(beginYear, beginDay, beginMsec, endYear, endDay, endMsec, xstatus,
                              "UNKNOWN", 0);
}

void *pro_InitPromoteNamed(int beginYear, int beginDay, long beginMsec, int endYear, int endDay,
                           long endMsec, int xstatus, const char *name, ORMAK_BOOL flag) {
  Promote *job = new Promote(name, flag);
  job->SetBTime(beginYear, beginDay, beginMsec);
  job->SetETime(endYear, endDay, endMsec);
  job->SetXStatus(xstatus == 1 ? 1 : 0);
  return job;
}

void pro_AddSource(void *handle, DataKey key) {
  if (handle && key) AsPromote(handle)->AddSource(key);
}

int pro_NeedToPromote(void *handle) {
  if (!handle) return 0;
  return AsPromote(handle)->BuildDBList(LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA | LIST_KEBO,
                                        FILE_OFFLINE, 1000) > 0
             ? 1
             : 0;
}

int pro_PromoteAll(void *handle) { return handle ? AsPromote(handle)->PromoteList() : 0; }

// The plain-function interface reports a failure as 1: DemoteAllData answers 1 for success.
int pro_DemoteAll(void *handle) {
  if (!handle) return 0;
  return AsPromote(handle)->DemoteAllData(0) == 1 ? 0 : 1;
}

void pro_FreePromote(void *handle) { delete AsPromote(handle); }

int pro_PromoteKEBO(DataKey key) {
  Promote job("UNKNOWN", 0);
  return PromoteOneSource(job, key, LIST_KEBO);
}

int pro_PromoteMUBE(DataKey key, short beginYear, short beginDay, long beginMsec, short endYear,
                    short endDay, long endMsec) {
  Promote job("UNKNOWN", 0);
  job.SetBTime(beginYear, beginDay, beginMsec);
  job.SetETime(endYear, endDay, endMsec);
  return PromoteOneSource(job, key, LIST_MUBE_BINARY);
}

}  // extern "C"
