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

JobFileStatus ZOLKtoPDSdata::Read(FILE *stream, const std::string &fileName) {
  JobFileReader in(stream, fileName);
  // Read into copies: the job changes only once the whole file has read well.
  ZolkTimeStruct time = *timeData_;
  PDS_Data labels = *fileAttData_;
  ZolkSource source = *zolkData_;
  DataItemList items;
  long count = 0, allSensors = 0, qvtInputVariable = 0;
  std::string lines;
  bool ok = in.ReadBlock(kTimeHeader, ZolkTimeFields, ZolkTimeItemProblem, &lines) &&
            RestoreBlock(in, kTimeHeader, lines,
                         [&](FILE *block) { return ZolkTimeRestore(block, &time); }) &&
            labels.Read(in) && in.ReadBlock(kSourceHeader, ZolkSourceFields, nullptr, &lines) &&
            RestoreBlock(in, kSourceHeader, lines,
                         [&](FILE *block) {
                           ZolkSourceRestore(block, &source);
                           return 1;
                         }) &&
            in.ReadInteger(kItemCount, 0, SHRT_MAX, &count);
  for (long row = 1; ok && row <= count; ++row) {
    items.push_back(std::make_unique<Dsrc_Data>(static_cast<int16_t>(row), source.key));
    ok = items.back()->Read(in);
  }
  ok = ok && in.ReadInteger(kAllSensors, 0, 1, &allSensors) &&
       in.ReadInteger(kQvtInputVariable, SHRT_MIN, SHRT_MAX, &qvtInputVariable) && in.ExpectEnd();
  if (!ok) return {false, in.problem()};

  *timeData_ = time;
  *fileAttData_ = labels;
  *zolkData_ = source;
  dataList_ = std::move(items);
  allSensors_ = allSensors != 0;
  qvtInputVariable_ = static_cast<int16_t>(qvtInputVariable);
  dataKey_ = source.key;
  defined_ = dataKey_ != 0;
  return {true, ""};
}
