// Fetching the off-line files of a conversion's range: the main source's and its pitch-angle
// source's.
#include "catalogue/promote/promote.h"
#include "engine/acquisition.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/time_range.h"
#include "zolk_reader/zolk.h"

namespace {

// The files a conversion needs: binary MUBE descriptions, header files, data files and the
// KEBO file; at most this many catalogue rows.
const int kWantedFiles = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA | LIST_KEBO;
const int kMostCatalogueRows = 1000;

bool WantsPitchAngles(ZOLKtoPDSdata *job) {
  for (const auto &item : job->getDataList())
    if (item->getAttData()->getAncillary() & ANCILLARY_PITCH_ANGLE) return true;
  return false;
}

long Milliseconds(const Z2P_time &time) {
  return static_cast<long>(time.seconds) * 1000 + time.nanoseconds / 1000000;
}

}  // namespace

void Z2P_check_zolk_file_status(ZOLKtoPDSdata *job) {
  const ZolkSource *source = job->getZolkData();
  Z2P_check_zolk_data_online(job, source->key, 0);
  if (!WantsPitchAngles(job)) return;
  int16_t version = 0;
  get_version_number(&version);
  Z2P_promote_zolk_pa_data(job, source->key, source->extension.c_str(), version);
}

int Z2P_check_zolk_data_online(ZOLKtoPDSdata *job, DataKey key, int mode) {
  Z2P_time begin, end;
  Z2P_job_range(job, &begin, &end);
  job->CreatePromoteList();
  Promote *promote = job->getPromoteList();
  promote->SetXStatus(job->getInteractive() ? 1 : 0);
  promote->AddSource(key);
  promote->SetBTime(begin.year, begin.day, Milliseconds(begin));
  promote->SetETime(end.year, end.day, Milliseconds(end));
  const int listed = promote->BuildDBList(kWantedFiles, FILE_OFFLINE, kMostCatalogueRows);
  if (listed < 0) {
    const int failure = mode == 1 ? Z2P_PITCH_PROMOTION_FAILED : Z2P_PROMOTE_LIST_FAILED;
    // Rows of the source that the catalogue cannot vouch for fail the job, saying why: the
    // code's text would blame the promotion list.
    if (!promote->IncompleteListing().empty())
      job->processErrorText(failure,
                            "Z2P_check_zolk_data_online(): " + promote->IncompleteListing());
    job->processErrorCode(failure, 1);
  }
  if (listed == 0) return 1;
  const int fetched = promote->PromoteList();
  if (fetched == 0)
    job->processErrorCode(mode == 1 ? Z2P_PITCH_PROMOTION_FAILED : Z2P_PROMOTION_FAILED, 1);
  return fetched;
}

void Z2P_promote_zolk_pa_data(ZOLKtoPDSdata *job, DataKey key, const char *extension,
                              int16_t version) {
  Z2P_time begin, end;
  Z2P_job_range(job, &begin, &end);
  int status = file_open(key, extension, version, begin.year, begin.day, begin.seconds,
                         begin.nanoseconds, end.year, end.day, end.seconds, end.nanoseconds, 0);
  if (status != ZOLK_SUCCESS) job->processErrorCode(status, 1);
  int16_t state = 0;
  uint32_t pitchKey = 0;
  status = pitch_angle_source_status(key, extension, version, &state, &pitchKey);
  if (status != ZOLK_SUCCESS) job->processErrorCode(status, 1);
  // Usable (1) may mean on line because another conversion fetched the files: listing takes
  // this job's share of them.
  if (state == 3 || (state == 1 && pitchKey != 0)) Z2P_check_zolk_data_online(job, pitchKey, 1);
  free_experiment_info();
  init_zolk();
}
