// The job file: golden job and answer files read and written back byte for byte, files that
// read right although they differ from what Write makes, and malformed files refused with the
// file and the line while the job stays as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "tests/engine/job_installation.h"
#include "tests/engine/job_text.h"
#include "tools/fixtures/job_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using namespace zolk::fixtures;
using Lines = std::vector<std::string>;

// A job with a two-line description, a note that ends in a newline and empty label texts.
JobFileDesc GoldenJob() {
  JobFileDesc job;
  job.time = JobTimeItems("2004123 10 20 30", 37230, "2004124 00 00 00", 0);
  job.labels.targetType = 10;
  job.labels.targetName = "";
  job.labels.instrumentId = "";
  job.labels.missionName = "Mars Express";
  job.labels.producerId = "E1 TEAM";
  // The description is 59 characters; with its terminating NUL its byte count is 60, which the
  // short byte-count variant expects.
  job.labels.description = "This file contains data\nbetween $START_TIME and $STOP_TIME.";
  // 35 characters plus the NUL give the note byte count of 36 that the golden test checks.
  job.labels.note = "$FILE_NAME covers\nthe time period.\n";
  job.labels.releaseId = 3;
  job.labels.revisionId = 12;
  job.source = JobSourceItems({"SPACE", "M1", "E1", "INS", "ABC"}, {1, 1, 1, 1, 1});
  // The second item's cut-offs are given as text in the form Write produces, so the file can come
  // back byte for byte.
  job.items = {JobSensorItem(0, 2, 12), JobSensorItem(1, -1, 12)};
  job.items[0].dataUnit = 2;
  job.items[1].keboSensor = 2;
  job.items[1].ancillary = 0;
  job.items[1].lowerCutoff = "-1.50e+01";
  job.items[1].upperCutoff = "2.00e+05";
  return job;
}

// An answer file of a continued conversion: a start moved to a record's begin with a residual
// in microseconds, the items expanded to all sensors and the all-sensors flag cleared.
JobFileDesc AnswerJob() {
  JobFileDesc job;
  // The start of 37260 s is 10*3600 + 21*60, that is 10:21:00; the residual of 250 in microseconds
  // reads back as 250000 nanoseconds.
  job.time = JobTimeItems("2004123 10 21 00", 37260, "2004124 00 00 00", 0, 250, 1, 0, 0);
  job.source = JobSourceItems({"SPACE", "M1", "E1", "INS", "ABD"}, {1, 1, 1, 1, 2});
  // The sensors are listed as 0, 2, 1, so the third item's KEBO sensor is 1, as the answer test
  // checks.
  for (long sensor : {0, 2, 1}) {
    job.items.push_back(JobSensorItem(sensor));
    job.items.back().component = 1;  // copies of the first item but for the sensor
  }
  return job;
}

class JobFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { jobtest::Install(); }

  // Opens text as the job file name in the scratch directory; the answer of Open.
  int OpenText(ZOLKtoPDSdata &job, const std::string &name, const std::string &text) {
    // The file is written fresh on each call, and whatever Open prints is kept in printed_ instead
    // of the test log.
    const std::string path = (dir_ / name).string();
    WriteJobText(path, text);
    ::testing::internal::CaptureStdout();
    const int status = job.Open(path.c_str());
    printed_ = ::testing::internal::GetCapturedStdout();
    return status;
  }

  ScratchDir dir_;
  std::string printed_;
};

TEST_F(JobFile, GoldenJobFileReadsAndWritesBackByteForByte) {
  const std::string golden = JobFileText(JobFileLines(GoldenJob()));
  ZOLKtoPDSdata job;
  // On failure fileProblem is printed to show why Open refused the file.
  ASSERT_EQ(OpenText(job, "golden.Z2P", golden), 1) << job.fileProblem();
  EXPECT_EQ(WrittenJob(job), golden);

  EXPECT_TRUE(job.getDefined());
  // Open sets the data key both on the job and in its reader data, from the source names that end
  // in ABC.
  EXPECT_EQ(job.getDataKey(), jobtest::KeyOf("ABC"));
  EXPECT_EQ(job.getZolkData()->key, jobtest::KeyOf("ABC"));
  const ZolkTimeStruct *time = job.getTimeData();
  EXPECT_EQ(time->startYear, 2004);
  EXPECT_EQ(time->startDay, 123);
  EXPECT_EQ(time->items[ZT_START_TIME].value, 37230);
  EXPECT_EQ(time->stopDay, 124);
  const PDS_Data *labels = job.getFileAttData();
  EXPECT_EQ(labels->getTargetType(), 10);
  EXPECT_STREQ(labels->getTargetName(), "");
  EXPECT_STREQ(labels->getMissionName(), "Mars Express");
  EXPECT_STREQ(labels->getDescription(),
               "This file contains data\nbetween $START_TIME and $STOP_TIME.");
  EXPECT_STREQ(labels->getNote(), "$FILE_NAME covers\nthe time period.\n");
  EXPECT_EQ(labels->getNoteBytes(), 36);
  EXPECT_EQ(labels->getRevisionId(), 12);
  ASSERT_EQ(job.getDataList().size(), 2u);
  // Items are numbered by 1-based rows in file order.
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(job.getDataList()[i]->getRow(), int(i) + 1);
  const Att_Data *second = job.getDataList()[1]->getAttData();
  EXPECT_EQ(second->getComponent(), 2);
  EXPECT_EQ(second->getKeboSensor(), 2);
  EXPECT_EQ(second->getScanUnit(), -1);
  EXPECT_EQ(second->getLowCut(), -15.0f);
  EXPECT_EQ(second->getMask(), 12);
  EXPECT_EQ(second->getDataVal2(), 0);  // unit values are not in the file
  EXPECT_FALSE(job.getAllSensors());
  // The golden file's QVT_INPUT_VAR reads as -1.
  EXPECT_EQ(job.getQvtInputVariable(), -1);

  // What Write made reads back to the same bytes.
  ZOLKtoPDSdata again;
  // Reading what Write made, rather than the golden text, checks that Write's own output is itself
  // a job file Open accepts.
  ASSERT_EQ(OpenText(again, "again.Z2P", WrittenJob(job)), 1) << again.fileProblem();
  EXPECT_EQ(WrittenJob(again), golden);
}

TEST_F(JobFile, GoldenAnswerFileReadsAndWritesBackByteForByte) {
  const std::string golden = JobFileText(JobFileLines(AnswerJob()));
  ZOLKtoPDSdata job;
  ASSERT_EQ(OpenText(job, "Z2P_4711.ans", golden), 1) << job.fileProblem();
  EXPECT_EQ(WrittenJob(job), golden);
  EXPECT_EQ(job.getDataKey(), jobtest::KeyOf("ABD"));
  EXPECT_EQ(ZolkStartTimeNanosecond(job.getTimeData()), 250000);
  ASSERT_EQ(job.getDataList().size(), 3u);
  EXPECT_EQ(job.getDataList()[2]->getRow(), 3);
  EXPECT_EQ(job.getDataList()[2]->getAttData()->getKeboSensor(), 1);
}

// A change to the golden job's lines and what it should read as.
struct Variant {
  // name labels the variant in failure messages; edit changes the golden lines; expect checks the
  // job read from them.
  const char *name;
  std::function<void(Lines &)> edit;
  std::function<void(const ZOLKtoPDSdata &)> expect;
};

TEST_F(JobFile, FilesThatDifferFromWhatWriteMakesReadRight) {
  const Lines golden = JobFileLines(GoldenJob());
  const std::string goldenText = JobFileText(golden);
  const Variant variants[] = {
      {"long label value",
       [](Lines &lines) {
         // A 200-character target name is cut to 30 characters, and the next keyword still reads
         // its own value.
         lines[JobLineIndex(lines, "TARGET_NAME")] = "   TARGET_NAME " + std::string(200, 'T');
       },
       [](const ZOLKtoPDSdata &job) {
         EXPECT_EQ(std::string(job.getFileAttData()->getTargetName()), std::string(30, 'T'));
         EXPECT_STREQ(job.getFileAttData()->getInstHostName(), "N/A");
       }},
      {"description longer than its byte count",
       [](Lines &lines) {
         // A byte count too small for the description gives way to the description's size, 59
         // characters plus NUL = 60, and the job writes back as the golden.
         lines[JobLineIndex(lines, "DESCRIPTION_BYTES")] = "   DESCRIPTION_BYTES 5";
       },
       [&](const ZOLKtoPDSdata &job) {
         EXPECT_EQ(job.getFileAttData()->getDescriptionBytes(), 60);
         EXPECT_EQ(WrittenJob(job), goldenText);
       }},
      {"blank and comment lines in a block",
       [](Lines &lines) {
         // The blank and comment lines go inside the first block, right after its first two lines.
         lines.insert(lines.begin() + 2, "");
         lines.insert(lines.begin() + 3, "# edited by hand");
       },
       [&](const ZOLKtoPDSdata &job) { EXPECT_EQ(WrittenJob(job), goldenText); }},
      {"keyword lines without their blank",
       [](Lines &lines) {
         // A keyword line that ends at the keyword reads as an empty value, and the blanks after 7
         // are ignored.
         lines[JobLineIndex(lines, "TARGET_NAME")] = "   TARGET_NAME";
         lines[JobLineIndex(lines, "QVT_INPUT_VAR")] = "QVT_INPUT_VAR 7   ";
       },
       [&](const ZOLKtoPDSdata &job) {
         EXPECT_STREQ(job.getFileAttData()->getTargetName(), "");
         EXPECT_EQ(job.getQvtInputVariable(), 7);
       }},
  };
  for (const Variant &variant : variants) {
    Lines lines = golden;
    variant.edit(lines);
    ZOLKtoPDSdata job;
    ASSERT_EQ(OpenText(job, "variant.Z2P", JobFileText(lines)), 1)
        << variant.name << ": " << job.fileProblem();
    variant.expect(job);
  }
  ZOLKtoPDSdata job;
  // The golden text with CRLF line ends writes back with the golden's own line ends.
  ASSERT_EQ(OpenText(job, "crlf.Z2P", JobFileText(golden, "\r\n")), 1) << job.fileProblem();
  EXPECT_EQ(WrittenJob(job), goldenText);
}

// A change that makes the golden job's file malformed, the 1-based line the problem is
// reported on (given the edited lines), and a part of the message.
struct Fault {
  // name labels the fault; edit breaks the lines and returns the 1-based line the problem must be
  // reported on; message is a part the report must contain.
  const char *name;
  std::function<size_t(Lines &)> edit;
  const char *message;
};

// Returns the 1-based number of the replaced line, since the problem is reported on that line.
size_t Replace(Lines &lines, const std::string &keyword, const std::string &line,
               int occurrence = 0) {
  const size_t index = JobLineIndex(lines, keyword, occurrence);
  lines[index] = line;
  return index + 1;
}

// Returns the 1-based number the removed line had, now held by the line after it, which is where
// the parser meets what it did not expect.
size_t Remove(Lines &lines, const std::string &keyword, int occurrence = 0) {
  const size_t index = JobLineIndex(lines, keyword, occurrence);
  lines.erase(lines.begin() + static_cast<long>(index));
  return index + 1;
}

TEST_F(JobFile, MalformedFilesAreRefusedWithFileAndLineAndLeaveTheJobAsItWas) {
  const Fault faults[] = {
      {"missing END_DESCRIPTION",
       [](Lines &l) {
         Remove(l, "END_DESCRIPTION");
         // Without END_DESCRIPTION the description runs to the end of the file, so the problem is
         // reported one past the last line.
         return l.size() + 1;
       },
       "has no \"   END_DESCRIPTION\" line"},
      {"missing END_NOTE",
       [](Lines &l) {
         Remove(l, "END_NOTE");
         return l.size() + 1;
       },
       "has no \"   END_NOTE\" line"},
      {"missing END_PDS", [](Lines &l) { return Remove(l, "END_PDS"); },
       "expected END_PDS, found \"ZolkSource\""},
      {"missing END of the time block", [](Lines &l) { return Remove(l, "END"); },
       "ZOLK_TIME block from line 1 has no item \"PDS_ATTRIBUTES\""},
      {"missing END_ATTRIBUTES", [](Lines &l) { return Remove(l, "END_ATTRIBUTES"); },
       "expected END_ATTRIBUTES, found \"DATA_ATTRIBUTES\""},
      {"missing keyword", [](Lines &l) { return Remove(l, "TARGET_NAME"); },
       "expected TARGET_NAME, found \"INSTRUMENT_HOST_NAME\""},
      {"reordered keywords",
       [](Lines &l) {
         // After the swap, MISSION_NAME stands where INSTRUMENT_ID was expected, so that line is
         // the one reported.
         const size_t a = JobLineIndex(l, "INSTRUMENT_ID"), b = JobLineIndex(l, "MISSION_NAME");
         std::swap(l[a], l[b]);
         return a + 1;
       },
       "expected INSTRUMENT_ID, found \"MISSION_NAME\""},
      {"missing time item",
       [](Lines &l) {
         Remove(l, "STOP_TIME");
         // A missing time item is reported at the block's END line, counted after the removal.
         return JobLineIndex(l, "END") + 1;
       },
       "ZOLK_TIME block from line 1 has no STOP_TIME line"},
      {"time item twice",
       [](Lines &l) {
         l.insert(l.begin() + 2, l[1]);
         return size_t{3};
       },
       "START_TIME appears twice"},
      {"unreadable start time",
       [](Lines &l) { return Replace(l, "START_TIME", "   START_TIME tomorrow 5"); },
       "START_TIME line has a time that does not read"},
      {"unknown residual unit",
       [](Lines &l) {
         return Replace(l, "STOP_TIME_RESIDUAL_UNIT", "   STOP_TIME_RESIDUAL_UNIT Seconds 3");
       },
       "has a unit other than"},
      {"item line without a number",
       [](Lines &l) { return Replace(l, "SATELLITE", "   SATELLITE M1"); },
       "SATELLITE line has no number at its end"},
      {"name holding ':'",
       [](Lines &l) { return Replace(l, "INSTRUMENT", "   INSTRUMENT IN:S 1"); },
       "INSTRUMENT line holds ':'"},
      {"over-long block line",
       [](Lines &l) {
         // 1100 characters are more than the 1023-character line limit the message names.
         return Replace(l, "PROJECT", "   PROJECT " + std::string(1100, 'P') + " 1");
       },
       "longer than 1023 characters"},
      {"too many items counted",
       [](Lines &l) {
         Replace(l, "NUM_SOURCES_DEFINED", "NUM_SOURCES_DEFINED 3");
         // A count of 3 for two items makes the parser expect a third DATA_ATTRIBUTES block where
         // ALL_SENSOR_FLAG stands.
         return JobLineIndex(l, "ALL_SENSOR_FLAG") + 1;
       },
       "expected DATA_ATTRIBUTES, found \"ALL_SENSOR_FLAG\""},
      {"too few items counted",
       [](Lines &l) {
         Replace(l, "NUM_SOURCES_DEFINED", "NUM_SOURCES_DEFINED 1");
         // A count of 1 makes it expect ALL_SENSOR_FLAG where the second item's DATA_ATTRIBUTES
         // block begins (occurrence 1 is the second).
         return JobLineIndex(l, "DATA_ATTRIBUTES", 1) + 1;
       },
       "expected ALL_SENSOR_FLAG, found \"DATA_ATTRIBUTES\""},
      {"negative item count",
       [](Lines &l) { return Replace(l, "NUM_SOURCES_DEFINED", "NUM_SOURCES_DEFINED -1"); },
       "NUM_SOURCES_DEFINED -1 is outside 0 to 32767"},
      {"target type 0", [](Lines &l) { return Replace(l, "TARGET_TYPE", "   TARGET_TYPE 0"); },
       "TARGET_TYPE 0 is outside 1 to 17"},
      {"target type 18", [](Lines &l) { return Replace(l, "TARGET_TYPE", "   TARGET_TYPE 18"); },
       "TARGET_TYPE 18 is outside 1 to 17"},
      {"group row 0", [](Lines &l) { return Replace(l, "SENSOR_GROUP", "   SENSOR_GROUP 0", 1); },
       "SENSOR_GROUP 0 is outside 1 to 32767"},
      {"component row 0",
       [](Lines &l) { return Replace(l, "SENSOR_COMPONENT", "   SENSOR_COMPONENT 0"); },
       "SENSOR_COMPONENT 0 is outside"},
      {"data unit row -1", [](Lines &l) { return Replace(l, "DATA_UNIT", "   DATA_UNIT -1"); },
       "DATA_UNIT -1 is outside 0 to 32767"},
      {"scan unit row -2", [](Lines &l) { return Replace(l, "SCAN_UNIT", "   SCAN_UNIT -2", 1); },
       "SCAN_UNIT -2 is outside -1 to 32767"},
      {"sensor beyond 16 bits",
       [](Lines &l) { return Replace(l, "KEBO_SENSOR", "   KEBO_SENSOR 40000"); },
       "KEBO_SENSOR 40000 is outside"},
      {"extra rows beyond 8 bits",
       [](Lines &l) { return Replace(l, "ANCILLARY_DATA", "   ANCILLARY_DATA 256"); },
       "ANCILLARY_DATA 256 is outside 0 to 255"},
      {"cut-off not a number",
       [](Lines &l) { return Replace(l, "LOWER_CUTOFF", "   LOWER_CUTOFF low"); },
       "LOWER_CUTOFF \"low\" is not a number"},
      {"cut-off beyond a float",
       [](Lines &l) { return Replace(l, "UPPER_CUTOFF", "   UPPER_CUTOFF 1e39"); },
       "UPPER_CUTOFF \"1e39\" is not a number"},
      {"description byte count 0",
       [](Lines &l) { return Replace(l, "DESCRIPTION_BYTES", "   DESCRIPTION_BYTES 0"); },
       "DESCRIPTION_BYTES 0 is outside"},
      {"note byte count not a number",
       [](Lines &l) { return Replace(l, "NOTE_BYTES", "   NOTE_BYTES many"); },
       "NOTE_BYTES \"many\" is not a whole number"},
      {"version beyond 16 bits",
       [](Lines &l) { return Replace(l, "FILE_VERSION", "   FILE_VERSION 70000"); },
       "FILE_VERSION 70000 is outside"},
      {"all-sensors flag 2",
       [](Lines &l) { return Replace(l, "ALL_SENSOR_FLAG", "ALL_SENSOR_FLAG 2"); },
       "ALL_SENSOR_FLAG 2 is outside 0 to 1"},
      {"QVT variable beyond 16 bits",
       [](Lines &l) { return Replace(l, "QVT_INPUT_VAR", "QVT_INPUT_VAR 40000"); },
       "QVT_INPUT_VAR 40000 is outside"},
      {"missing QVT variable",
       [](Lines &l) {
         Remove(l, "QVT_INPUT_VAR");
         // QVT_INPUT_VAR is the last line, so the file ends where it was expected and the report
         // points one past the end.
         return l.size() + 1;
       },
       "the file ends where QVT_INPUT_VAR was expected"},
      {"text behind the end",
       [](Lines &l) {
         l.push_back("ZOLK_TIME");
         // The appended line is the last one, so its number equals the size.
         return l.size();
       },
       "unexpected text behind the end of the job"},
      {"keyword run into its value",
       [](Lines &l) { return Replace(l, "MISSION_NAME", "   MISSION_NAMEMars"); },
       "expected MISSION_NAME, found \"MISSION_NAMEMars\""},
      {"NUL byte",
       [](Lines &l) { return Replace(l, "DATA_SET_ID", std::string("   DATA_SET_ID a\0b", 18)); },
       "holds a NUL byte"},
      {"carriage return inside a line",
       [](Lines &l) { return Replace(l, "DATA_SET_ID", "   DATA_SET_ID a\rb"); },
       "holds a NUL byte or a carriage return"},
      {"empty file",
       [](Lines &l) {
         l.clear();
         return size_t{1};
       },
       "the file ends where ZOLK_TIME was expected"},
  };
  const std::string goldenPath = (dir_ / "golden.Z2P").string();
  ZOLKtoPDSdata job;
  // The job is first loaded from the golden file, so each refused Open can be checked against a
  // defined job.
  ASSERT_EQ(OpenText(job, "golden.Z2P", JobFileText(JobFileLines(GoldenJob()))), 1);
  // What the loaded job writes, compared after every refused file.
  const std::string before = WrittenJob(job);
  for (const Fault &fault : faults) {
    Lines lines = JobFileLines(GoldenJob());
    const size_t line = fault.edit(lines);
    // -1 refuses the file, and the problem must begin with the file's path and ", line N: ".
    EXPECT_EQ(OpenText(job, "bad.Z2P", JobFileText(lines)), -1) << fault.name;
    const std::string expected =
        (dir_ / "bad.Z2P").string() + ", line " + std::to_string(line) + ": ";
    EXPECT_EQ(job.fileProblem().rfind(expected, 0), 0u) << fault.name << ": " << job.fileProblem();
    EXPECT_NE(job.fileProblem().find(fault.message), std::string::npos)
        << fault.name << ": " << job.fileProblem();
    // A refused file leaves the job's values, its file name and its defined flag as they were
    // after the golden open.
    EXPECT_EQ(WrittenJob(job), before) << fault.name;
    EXPECT_STREQ(job.getFileName(), goldenPath.c_str()) << fault.name;
    EXPECT_TRUE(job.getDefined()) << fault.name;
  }
}

}  // namespace
