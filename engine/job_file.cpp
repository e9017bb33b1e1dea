// The job file: Write and Read of a job's blocks in their fixed order.
#include <climits>
#include <functional>

#include "engine/job.h"
#include "engine/job_file_reader.h"

namespace {

const char kTimeHeader[] = "ZOLK_TIME";
const char kSourceHeader[] = "ZolkSource";
const char kItemCount[] = "NUM_SOURCES_DEFINED";
const char kAllSensors[] = "ALL_SENSOR_FLAG";
const char kQvtInputVariable[] = "QVT_INPUT_VAR";

// The parts of a job as a file gives them, before they replace the job's.
struct FileParts {
  ZolkTimeStruct time;
  PDS_Data labels;
  ZolkSource source;
  DataItemList items;
  long allSensors;
  long qvtInputVariable;
};

// Hands the checked lines of a block to the block's own restore function.
bool RestoreBlock(JobFileReader &in, const char *header, std::string &lines,
                  const std::function<int(FILE *)> &restore) {
  FILE *stream = fmemopen(&lines[0], lines.size(), "r");
  if (!stream) return in.Fail(std::string("no memory to read the ") + header + " block");
  const int status = restore(stream);
  std::fclose(stream);
  if (status != 1) return in.Fail(std::string("the ") + header + " block does not read");
  return true;
}

bool ReadTimeBlock(JobFileReader &in, ZolkTimeStruct *time) {
  std::string lines;
  return in.ReadBlock(kTimeHeader, ZolkTimeFields, ZolkTimeItemProblem, &lines) &&
         RestoreBlock(in, kTimeHeader, lines,
                      [time](FILE *block) { return ZolkTimeRestore(block, time); });
}

bool ReadSourceBlock(JobFileReader &in, ZolkSource *source) {
  std::string lines;
  return in.ReadBlock(kSourceHeader, ZolkSourceFields, nullptr, &lines) &&
         RestoreBlock(in, kSourceHeader, lines, [source](FILE *block) {
           ZolkSourceRestore(block, source);
           return 1;
         });
}

// The item count, then one DATA_ATTRIBUTES block per item, rows counted from 1.
bool ReadItems(JobFileReader &in, DataKey key, DataItemList *items) {
  long count = 0;
  if (!in.ReadInteger(kItemCount, 0, SHRT_MAX, &count)) return false;
  for (long row = 1; row <= count; ++row) {
    items->push_back(std::make_unique<Dsrc_Data>(static_cast<int16_t>(row), key));
    if (!items->back()->Read(in)) return false;
  }
  return true;
}

bool ReadParts(JobFileReader &in, FileParts *parts) {
  return ReadTimeBlock(in, &parts->time) && parts->labels.Read(in) &&
         ReadSourceBlock(in, &parts->source) && ReadItems(in, parts->source.key, &parts->items) &&
         in.ReadInteger(kAllSensors, 0, 1, &parts->allSensors) &&
         in.ReadInteger(kQvtInputVariable, SHRT_MIN, SHRT_MAX, &parts->qvtInputVariable) &&
         in.ExpectEnd();
}

}  // namespace

void ZOLKtoPDSdata::Write(FILE *stream) const {
  ZolkTimeSave(stream, timeData_.get(), 0);
  fileAttData_->Write(stream, 0);
  ZolkSourceSave(zolkData_.get(), stream, 0);
  std::fprintf(stream, "%s %d\n", kItemCount, static_cast<int>(dataList_.size()));
  for (const auto &item : dataList_) item->Write(stream, 0);
  std::fprintf(stream, "%s %d\n", kAllSensors, allSensors_ ? 1 : 0);
  std::fprintf(stream, "%s %ld\n", kQvtInputVariable, long{qvtInputVariable_});
}

JobFileStatus ZOLKtoPDSdata::Read(FILE *stream, const std::string &fileName, bool itemsRequired) {
  JobFileReader in(stream, fileName);
  // Read into copies of the parts: the job changes only once the whole file has read well.
  FileParts parts{*timeData_, *fileAttData_, *zolkData_, {}, 0, -1};
  if (!ReadParts(in, &parts)) return {false, in.problem()};
  if (itemsRequired && parts.items.empty()) return {false, fileName + " holds no data items"};
  *timeData_ = parts.time;
  *fileAttData_ = parts.labels;
  *zolkData_ = parts.source;
  dataList_ = std::move(parts.items);
  allSensors_ = parts.allSensors != 0;
  qvtInputVariable_ = static_cast<int16_t>(parts.qvtInputVariable);
  dataKey_ = parts.source.key;
  defined_ = dataKey_ != 0;
  return {true, ""};
}
