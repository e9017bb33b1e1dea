// The item list expanded to all sensors of the first item's group, and opening the source.
#include <memory>
#include <vector>

#include "desc/mube/mube.h"
#include "engine/acquisition.h"
#include "engine/job.h"
#include "engine/kebo_answers.h"
#include "engine/rows.h"
#include "engine/time_range.h"
#include "zolk_reader/zolk.h"

namespace {

// One number of a KEBO sensor record; a failing query ends the conversion.
int SensorNumber(ZOLKtoPDSdata *job, int sensor, int what) {
  return Z2P_kebo_record_number(job, KDT_SENSOR, sensor, what);
}

// The MUBE sensor of a KEBO sensor, checked against the description's count.
int MubeSensor(ZOLKtoPDSdata *job, int sensor, int count) {
  const int mube = SensorNumber(job, sensor, KW_MUBE_NUM);
  if (mube < 0 || mube >= count) job->processErrorCode(KEBO_BAD_MUBE_SENSOR, 1);
  return mube;
}

}  // namespace

// Inserts a copy of the first item for each other KEBO sensor in the first item's group, directly
// after the first item. Sensors go in KEBO order, ahead of any later items. A KEBO sensor whose
// MUBE sensor is already taken is skipped, so each MUBE sensor appears once.
void Z2P_select_all_sensors(ZOLKtoPDSdata *job) {
  const ZolkSource *source = job->getZolkData();
  DataItemList &items = job->getDataList();
  // An empty list returns before the reader is asked anything.
  if (items.empty()) return;
  Z2P_time begin, end;
  Z2P_job_range(job, &begin, &end);
  short mubeSensors = 0;
  // Asks MUBE for its sensor count over the job's range; that count sizes taken and bounds every
  // MUBE sensor number.
  const int status =
      ReadMUBE(source->key, begin.year, begin.day, begin.seconds, begin.nanoseconds, end.year,
               end.day, end.seconds, end.nanoseconds, &mubeSensors, MUBE_N_SENSORS, 0, 0, 1);
  if (status < 0) job->processErrorCode(status, 1);
  std::vector<bool> taken(mubeSensors > 0 ? static_cast<size_t>(mubeSensors) : 0, false);

  const Dsrc_Data &first = *items.front();
  const int firstSensor = first.getAttData()->getKeboSensor();
  // The first item's MUBE sensor is marked first, so no copy is made for a sensor that maps onto
  // it.
  taken[static_cast<size_t>(MubeSensor(job, firstSensor, mubeSensors))] = true;
  const int group = SensorNumber(job, firstSensor, KW_GROUP_NUM);
  const int sensors = SensorNumber(job, KEBO_ANY_RECORD, KW_COUNT);
  // Insertion starts right behind the first item. Example: if the first item is sensor 3 and
  // sensors 0 and 5 share its group, the list begins 3, 0, 5, and the copies get item numbers 2
  // and 3.
  size_t position = 1;
  for (int sensor = 0; sensor < sensors; ++sensor) {
    if (sensor == firstSensor || SensorNumber(job, sensor, KW_GROUP_NUM) != group) continue;
    const int mube = MubeSensor(job, sensor, mubeSensors);
    if (taken[static_cast<size_t>(mube)]) continue;
    auto item = std::make_unique<Dsrc_Data>(static_cast<int16_t>(position + 1), source->key);
    item->CopyDSRC(*items.front());
    item->getAttData()->setKeboSensor(static_cast<int16_t>(sensor));
    items.insert(items.begin() + static_cast<long>(position), std::move(item));
    ++position;
    taken[static_cast<size_t>(mube)] = true;
  }
}

// Stores the version and clears the extension before opening, so Z2P_main_source later locates the
// record file_open made with "" and this version. Mask bit 1 (mode data) becomes file_open's last
// argument. The rows are made only after a successful open.
void Z2P_count_zolk_sources(ZOLKtoPDSdata *job) {
  Z2P_time begin, end;
  Z2P_job_range(job, &begin, &end);
  int16_t version = 0;
  get_version_number(&version);
  job->setVersion(static_cast<uint16_t>(version));
  ZolkSource *source = job->getZolkData();
  source->extension.clear();
  const int mask = Z2P_kebo_data_type_mask(job);
  const int status = file_open(source->key, "", version, begin.year, begin.day, begin.seconds,
                               begin.nanoseconds, end.year, end.day, end.seconds, end.nanoseconds,
                               static_cast<char>((mask >> 1) & 1));
  if (status != ZOLK_SUCCESS) job->processErrorCode(status, 1);
  Z2P_allocate_data_zolk(job, end.year, end.day, end.seconds, end.nanoseconds);
}
