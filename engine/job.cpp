// The conversion job: its parts, New, Open and Save, and its promotion object.
#include "engine/job.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "catalogue/promote/promote.h"

namespace {

const char kUntitled[] = "Untitled.Z2P";

// A fresh time block with the default range.
ZolkTimePtr DefaultTimeBlock() {
  ZolkTimePtr time(ZolkTimeCreate());
  // A null block from ZolkTimeCreate is reported as out of memory, so the constructor and
  // setTimeData throw rather than keep a null part.
  if (!time) throw std::bad_alloc();
  ZolkTimeInit(time.get());
  return time;
}

std::string SystemProblem(const char *what, const char *path) {
  // Must run straight after the failing call so errno still holds its cause, giving for example
  // "Cannot open the job file a.Z2P: No such file or directory".
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

ZOLKtoPDSdata::ZOLKtoPDSdata()
    : timeData_(DefaultTimeBlock()),
      fileAttData_(std::make_unique<PDS_Data>()),
      zolkData_(ZolkSourceCreate()),
      fileName_(kUntitled) {}

ZOLKtoPDSdata::~ZOLKtoPDSdata() { DemoteData(); }

void ZOLKtoPDSdata::setTimeData() { timeData_ = DefaultTimeBlock(); }

void ZOLKtoPDSdata::setPromoteList() { promoteLists_.clear(); }

int ZOLKtoPDSdata::New() {
  dataList_.clear();
  allSensors_ = false;
  defined_ = false;
  dataKey_ = 0;
  version_ = 0;
  fileName_ = kUntitled;
  formatFileName_.clear();
  return Document::New();
}

int ZOLKtoPDSdata::Open(const char *path) {
  FILE *stream = std::fopen(path, "r");
  if (!stream) {
    fileProblem_ = SystemProblem("Cannot open the job file", path);
    return -1;
  }
  // Read fills copies of the parts, so a failed read leaves the job unchanged; the stream is
  // closed either way.
  const JobFileStatus status = Read(stream, path, true);
  std::fclose(stream);
  if (!status.ok) {
    fileProblem_ = status.message;
    return -1;
  }
  fileProblem_.clear();
  fileName_ = path;
  formatFileName_.clear();
  return Document::Open(path);
}

int ZOLKtoPDSdata::Save(const char *path) {
  // Runs before any check, so Document::Save happens even when this save is then refused.
  Document::Save(path);
  if (dataKey_ == 0) {
    fileProblem_ = std::string("The job has no data source to save in ") + path;
    return -1;
  }
  if (dataList_.empty()) {
    fileProblem_ = std::string("The job has no data items to save in ") + path;
    return -1;
  }
  // The label problem is looked for only when the source has none, so one reason is reported.
  std::string problem = ZolkSourceSaveProblem(zolkData_.get());
  if (problem.empty()) problem = fileAttData_->SaveProblem();
  if (!problem.empty()) {
    fileProblem_ = std::string("Cannot save ") + path + ": " + problem;
    return -1;
  }
  FILE *stream = std::fopen(path, "w");
  if (!stream) {
    fileProblem_ = SystemProblem("Cannot create the job file", path);
    return -1;
  }
  Write(stream);
  // Flushing and checking ferror catch buffered writes that failed before fclose could hide them.
  const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
  if (std::fclose(stream) != 0 || !written) {
    fileProblem_ = SystemProblem("Cannot write the job file", path);
    return -1;
  }
  fileProblem_.clear();
  fileName_ = path;
  formatFileName_.clear();
  return 1;
}

void ZOLKtoPDSdata::CreatePromoteList() {
  // Appended last, so getPromoteList now answers this one; earlier objects stay until DemoteData.
  promoteLists_.push_back(std::make_unique<Promote>("ZOLKtoPDS", 1));
}

void ZOLKtoPDSdata::DemoteData() {
  // Each object demotes what it fetched before clear deletes them all.
  for (const std::unique_ptr<Promote> &promote : promoteLists_) promote->DemoteAllData(0);
  promoteLists_.clear();
}
