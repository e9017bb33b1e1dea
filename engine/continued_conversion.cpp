// The continued conversion: the answer file with the moved start, and the second run.
#include "engine/continued_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "blocks/zolk_time.h"
#include "catalogue/util/userinfo.h"
#include "engine/child_process.h"
#include "engine/engine_report.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/program_path.h"
#include "engine/time_range.h"
#include "zolk_reader/zolk.h"

namespace {

// Other names tried when "Z2P_<pid>.ans" is taken (a file left by an earlier run of the same
// process id, or one planted there).
const int kMoreNames = 100;

// The job's start: year, day, START_TIME value and text, residual in nanoseconds.
struct Start {
  Z2P_time time;
  std::string text;
};

Start StartOf(const ZolkTimeStruct *time) {
  const int64_t residual = ZolkStartTimeNanosecond(time);
  return Start{Z2P_time{static_cast<int16_t>(time->startYear), static_cast<int16_t>(time->startDay),
                        time->items[ZT_START_TIME].value, static_cast<int32_t>(residual)},
               time->items[ZT_START_TIME].text};
}

void SetStart(ZolkTimeStruct *time, const Z2P_time &start, const std::string &text) {
  time->startYear = start.year;
  time->startDay = start.day;
  time->items[ZT_START_TIME].value = start.seconds;
  UpdateZolkStartTimeNanosecond(time, ZT_NANOSECONDS, start.nanoseconds);
  std::snprintf(time->items[ZT_START_TIME].text, sizeof time->items[ZT_START_TIME].text, "%s",
                text.c_str());
}

std::string StartText(const Z2P_time &time) {
  return Z2P_time_text(time.year, time.day, time.seconds);
}

// The start of the continued conversion: the begin of the sample that changed, or the next
// whole minute when that lies in the same minute of the same day as the job's start (both
// products would get the same name), brought into its day.
Z2P_time NewStart(const Z2P_time &jobStart, const Z2P_time &sample) {
  const bool sameMinute = sample.year == jobStart.year && sample.day == jobStart.day &&
                          sample.seconds / 60 == jobStart.seconds / 60;
  if (!sameMinute) return sample;
  return Z2P_make_time(sample.year, sample.day, (sample.seconds / 60 + 1) * 60, 0, true);
}

// Creates a new answer file in the temporary directory, exclusively (an existing file or link of
// the name is never opened): its path in *path, or null.
FILE *CreateAnswerFile(std::string *path) {
  const std::string stem = std::string(GetTempDirectory()) + "/Z2P_" + std::to_string(getpid());
  for (int attempt = 0; attempt <= kMoreNames; ++attempt) {
    *path = stem + (attempt == 0 ? "" : "_" + std::to_string(attempt)) + ".ans";
    const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      FILE *file = fdopen(fd, "w");
      if (!file) {
        close(fd);
        unlink(path->c_str());
      }
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// Writes the job to a new answer file: its path, or empty when it could not be written (nothing
// is left behind then).
std::string WriteAnswerFile(ZOLKtoPDSdata *job) {
  std::string path;
  FILE *file = CreateAnswerFile(&path);
  if (!file) return "";
  job->Write(file);
  const bool written = std::fflush(file) == 0 && !std::ferror(file);
  if (std::fclose(file) != 0 || !written) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

}  // namespace

void Z2P_continue_conversion(ZOLKtoPDSdata *job, const record_time &sampleBegin) {
  ZolkTimeStruct *time = job->getTimeData();
  const Start kept = StartOf(time);
  const Z2P_time start = NewStart(kept.time, Z2P_record_time(sampleBegin));
  SetStart(time, start, StartText(start));
  const bool allSensors = job->getAllSensors();
  job->setAllSensors(false);
  const std::string answerFile = WriteAnswerFile(job);
  job->setAllSensors(allSensors);
  SetStart(time, kept.time, kept.text);
  if (answerFile.empty()) job->processErrorCode(Z2P_NO_LAYOUT_FILE, 0);

  const int status = Z2P_run_program({programPath, "-FName", answerFile});
  if (status == 0) return;
  job->setContinuedRunFailed(true);
  CurrentEngineReport().ShowMessage(
      ENGINE_ERROR_MESSAGE, "Error Encountered",
      "The continued conversion \"" + programPath + " -FName " + answerFile + "\" failed (" +
          (status < 0 ? std::string("it could not run") : "exit status " + std::to_string(status)) +
          "); the rest of the time range after " + StartText(start) + " was not converted.");
}
