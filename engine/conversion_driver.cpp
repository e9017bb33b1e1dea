// The conversion driver: the checks before a conversion, the order of its steps and its end.
#include "catalogue/db/db.h"
#include "engine/acquisition.h"
#include "engine/conversion.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/passes.h"
#include "engine/positioning.h"
#include "engine/product_name.h"
#include "engine/product_removal.h"
#include "engine/qvt_flag.h"
#include "zolk_reader/zolk.h"

namespace {

// Refuses QVT items: every item's SOURCE flag must read, and none may be a QVT sensor.
void RefuseQvtItems(ZOLKtoPDSdata *job) {
  const DataKey key = job->getZolkData()->key;
  bool first = true;
  uint8_t reference = 0;
  for (const auto &item : job->getDataList()) {
    uint8_t flag = 0;
    if (Z2P_get_qvt_flag(key, &flag, item->getAttData()->getKeboSensor()) != 1)
      job->processErrorCode(Z2P_QVT_FLAG_UNREADABLE, 0);
    if (first) reference = flag;
    if (flag != reference) job->processErrorCode(Z2P_QVT_MIXTURE, 0);
    first = false;
  }
  if (reference == 1) job->processErrorCode(Z2P_QVT_MIXTURE, 0);
}

}  // namespace

int create_PDS_data(ZOLKtoPDSdata *job) {
  // Another client may have changed the catalogue since the last conversion of this process.
  dbConversionBegins();
  job->setFormatFileName("");
  job->setContinuedRunFailed(false);
  if (job->getDataList().empty()) job->processErrorCode(Z2P_NO_DATA_ITEMS, 0);
  RefuseQvtItems(job);
  Z2P_set_val2(job);
  Z2P_acquire_zolk_data(job);
  job->DemoteData();
  Z2P_remove_file(job, 1);
  job->free_process_memory();
  job->ResetDataList();
  return job->getContinuedRunFailed() ? 0 : 1;
}

void Z2P_set_val2(ZOLKtoPDSdata *job) {
  const DataKey key = job->getZolkData()->key;
  for (const auto &item : job->getDataList()) {
    const int status = item->getAttData()->SetupUnitValues(key);
    if (status != 1) job->processErrorCode(status, 1);
  }
}

void Z2P_acquire_zolk_data(ZOLKtoPDSdata *job) {
  init_zolk();
  Z2P_check_zolk_file_status(job);
  if (job->getAllSensors()) Z2P_select_all_sensors(job);
  Z2P_count_zolk_sources(job);
  Z2P_position_zolk_data(job);
  if (Z2P_create_PDS_format_file(job, 1) == 0) return;
  Z2P_remove_file(job, 0);
  if (job->getTimeData()->items[ZT_START_TIME].value < 0)
    job->processErrorCode(Z2P_REALTIME_REQUEST, 1);
  Z2P_zolk_pback(job);
}
