// Writes the seed corpus of the job-file fuzz target into the directory named by its
// argument: job and answer files from the job writer, with several items, texts over several
// lines, a real-time start and CR LF line ends.
#include <string>

#include "tools/fixtures/job_writer.h"

namespace {

using namespace zolk::fixtures;

JobFileDesc TwoItems() {
  JobFileDesc job;
  job.time = JobTimeItems("2004123 10 20 30", 37230, "2004124 00 00 00", 0, 5, 2, 0, 0);
  job.labels.targetType = 10;
  job.labels.targetName = "";
  job.labels.description = "This file contains data\nbetween $START_TIME and $STOP_TIME.\n";
  job.labels.note = "$FILE_NAME covers\nthe time period.";
  job.source = JobSourceItems({"SPACE", "M1", "E1", "INS", "ABC"});
  job.items = {JobSensorItem(0, 2, 12), JobSensorItem(2, -1, 4)};
  return job;
}

JobFileDesc RealTime() {
  JobFileDesc job;
  job.time = JobTimeItems("-1", -1, "2004124 00 00 00", 90000);
  job.source = JobSourceItems({"P", "Mission 2", "E", "I", "V"}, {3, 2, 1, 4, 5});
  job.items = {JobSensorItem(1, 1, 15)};
  job.allSensors = 1;
  job.qvtInputVariable = 7;
  return job;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[argc - 1];
  WriteJobText(dir + "/two_items.Z2P", JobFileText(JobFileLines(TwoItems())));
  WriteJobText(dir + "/real_time.Z2P", JobFileText(JobFileLines(RealTime())));
  WriteJobText(dir + "/crlf.Z2P", JobFileText(JobFileLines(TwoItems()), "\r\n"));
  JobFileDesc answer = TwoItems();
  answer.items.push_back(JobSensorItem(1));
  WriteJobText(dir + "/Z2P_4711.ans", JobFileText(JobFileLines(answer)));
  return 0;
}
