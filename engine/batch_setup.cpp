// Loading the job of a batch run and applying the command line's time overrides.
#include "engine/batch_setup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "blocks/arg_info.h"
#include "blocks/zolk_time.h"
#include "engine/job.h"
#include "engine/time_range.h"

namespace {

const char kAnswerExtension[] = ".ans";

[[noreturn]] void Fail(const std::string &message) {
  std::printf("%s\n", message.c_str());
  std::fflush(stdout);
  std::exit(-1);
}

bool IsAnswerFile(const std::string &name) {
  // The size of the array counts the terminating NUL, so length is 4 for ".ans"; for "job.ans" the
  // compare starts at index 3.
  const size_t length = sizeof kAnswerExtension - 1;
  // Testing the size first keeps compare from throwing std::out_of_range on a name shorter than
  // the extension, such as "a", which answers false.
  return name.size() >= length && name.compare(name.size() - length, length, kAnswerExtension) == 0;
}

// Reads the job from path; an answer file is removed once read.
void LoadJob(ZOLKtoPDSdata *job, const std::string &path, bool answerFile) {
  FILE *file = std::fopen(path.c_str(), "r");
  if (!file) Fail("Can't open the file " + path);
  job->setFileName(path.c_str());
  const JobFileStatus status = job->Read(file, path);
  std::fclose(file);
  // The file is closed and an answer file removed before the status is checked, so an answer file
  // is gone even when it does not read.
  if (answerFile) unlink(path.c_str());
  if (!status.ok) Fail(status.message);
}

void NameUnusedOptions(const ArgInfo &args) {
  if (args.cTbl) std::printf("-CTbl argument is unused by this application.\n");
  // A -1 in g, w or h means the option was not given.
  if (args.g != -1) std::printf("-G argument is unused by this application.\n");
  if (args.w != -1) std::printf("-W argument is unused by this application.\n");
  if (args.h != -1) std::printf("-H argument is unused by this application.\n");
  if (args.oName) std::printf("-OName argument is unused by this application.\n");
}

// One side of the time block (start or stop) set from a command-line time: year, day, the
// time item's value and text, and the residual in nanoseconds.
void Override(ZolkTimeStruct *time, int32_t *year, int32_t *day, Data *item,
              void (*setResidual)(ZolkTimeStruct *, int, int32_t), const ArgTime &given) {
  *year = given.year;
  *day = given.day;
  item->value = given.seconds;
  setResidual(time, ZT_NANOSECONDS, given.nanoseconds);
  // The text is rebuilt from the new numbers so that value and text agree; snprintf cuts it to the
  // field's size.
  std::snprintf(item->text, sizeof item->text, "%s",
                Z2P_time_text(given.year, given.day, given.seconds).c_str());
}

}  // namespace

bool Z2P_check_new_times(ZolkTimeStruct *time) {
  const int32_t startSeconds = time->items[ZT_START_TIME].value;
  // A negative start value leaves both sides unnormalised, so both are compared as stored.
  const bool normalise = startSeconds >= 0;
  const Z2P_time start = Z2P_make_time(time->startYear, time->startDay, startSeconds,
                                       ZolkStartTimeNanosecond(time), normalise);
  const Z2P_time stop =
      Z2P_make_time(time->stopYear, time->stopDay, time->items[ZT_STOP_TIME].value,
                    ZolkStopTimeNanosecond(time), normalise);
  // True means the error case: equal times compare as 0 and count as a start not before the stop.
  return Z2P_compare_times(start, stop) >= 0;
}

void Z2P_batch_setup(ArgInfo *args, ZOLKtoPDSdata *job) {
  if (!args->fName) Fail("The filename must be specified using the -FName tag.");
  const bool answerFile = IsAnswerFile(*args->fName);
  // Any other name gets the job extension: -FName run reads run.Z2P.
  LoadJob(job, answerFile ? *args->fName : *args->fName + ".Z2P", answerFile);
  NameUnusedOptions(*args);
  // With neither override the stored times are kept and never checked here.
  if (!args->bTimeText && !args->eTimeText) return;

  ZolkTimeStruct *time = job->getTimeData();
  if (args->bTimeText)
    Override(time, &time->startYear, &time->startDay, &time->items[ZT_START_TIME],
             UpdateZolkStartTimeNanosecond, args->bTime);
  if (args->eTimeText)
    Override(time, &time->stopYear, &time->stopDay, &time->items[ZT_STOP_TIME],
             UpdateZolkStopTimeNanosecond, args->eTime);
  // The check follows both overrides, so a start and stop moved together are judged together.
  if (Z2P_check_new_times(time))
    Fail(
        "The modification to the time parameters results in a start time >= stop time error "
        "condition.");
}
