// The conversion job as a document: New, Open and Save with their procedures and failures,
// the parts a job keeps, and its promotion object.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/job.h"
#include "tests/engine/job_installation.h"
#include "tools/fixtures/job_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using zolk::fixtures::ScratchDir;

// Fills all five source levels with names and a value of 1. It then validates the source to get
// its key and marks the job defined only when that key is nonzero. For "ABD", the key that Open
// later reads back equals jobtest::KeyOf("ABD").
void NameSource(ZOLKtoPDSdata &job, const char *virtualName) {
  const char *const names[ZS_ITEM_COUNT] = {"SPACE", "M1", "E1", "INS", virtualName};
  for (int level = 0; level < ZS_ITEM_COUNT; ++level) {
    DataSetText(&job.getZolkData()->items[level], names[level]);
    job.getZolkData()->items[level].value = 1;
  }
  ZolkSourceValidate(job.getZolkData());
  job.setDataKey(job.getZolkData()->key);
  job.setDefined(job.getDataKey() != 0);
}

// Appends an item whose row is the list size plus one, so the first item gets row 1 and the second
// gets row 2. The component is the sensor plus one. DataVal2 is set to 44 so that a test can see
// it come back as 0 after an Open.
void AddItem(ZOLKtoPDSdata &job, int16_t sensor) {
  DataItemList &items = job.getDataList();
  items.push_back(std::make_unique<Dsrc_Data>(static_cast<int16_t>(items.size() + 1), 0));
  Att_Data *attributes = items.back()->getAttData();
  attributes->setGroup(1);
  attributes->setComponent(static_cast<int16_t>(sensor + 1));
  attributes->setKeboSensor(sensor);
  attributes->setDataUnit(1);
  attributes->setDataVal2(44);
  attributes->setScanUnit(-1);
  attributes->setAncillary(ANCILLARY_PITCH_ANGLE);
  attributes->setMask(ANCILLARY_PITCH_ANGLE | ANCILLARY_CALIBRATION);
}

// SetUpTestSuite builds the shared installation once. Each test gets a fresh ScratchDir, so file
// names such as "label.Z2P" do not clash between tests.
class Job : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { jobtest::Install(); }

  std::string Path(const std::string &name) const { return (dir_ / name).string(); }

  ScratchDir dir_;
};

// A new job has no source and no items. Save refuses it first for the missing source and then,
// once a source is named, for the missing items. The counter shows that the save procedure runs on
// both refused saves, and no file appears.
TEST_F(Job, NewJobStateAndASaveWithoutSourceOrItems) {
  ZOLKtoPDSdata job;
  EXPECT_STREQ(job.getFileName(), "Untitled.Z2P");
  EXPECT_EQ(job.getDataKey(), 0u);
  EXPECT_FALSE(job.getDefined());
  EXPECT_EQ(job.getQvtInputVariable(), -1);
  EXPECT_EQ(job.getPromoteList(), nullptr);
  // A new job fills in a start day instead of leaving it zero.
  EXPECT_NE(job.getTimeData()->startDay, 0);

  int saves = 0;
  job.AttachSaveProc([](void *count) { ++*static_cast<int *>(count); }, &saves);
  EXPECT_EQ(job.Save(Path("new.Z2P").c_str()), -1);
  EXPECT_NE(job.fileProblem().find("no data source"), std::string::npos);
  NameSource(job, "ABC");
  EXPECT_EQ(job.Save(Path("new.Z2P").c_str()), -1);
  EXPECT_NE(job.fileProblem().find("no data items"), std::string::npos);
  EXPECT_EQ(saves, 2);  // the procedure runs in any case
  EXPECT_FALSE(std::filesystem::exists(Path("new.Z2P")));
}

TEST_F(Job, SavedJobOpensWithItsItemsRowsAndParts) {
  ZOLKtoPDSdata job;
  NameSource(job, "ABD");
  AddItem(job, 0);
  AddItem(job, 2);
  job.getFileAttData()->setMissionName("Rosetta");
  job.setQvtInputVariable(3);
  job.setFormatFileName("OUT");
  std::vector<std::string> events;
  job.AttachSaveProc(
      [](void *data) {
        auto *seen = static_cast<std::vector<std::string> *>(data);
        seen->push_back(access(seen->front().c_str(), F_OK) == 0 ? "file there" : "no file yet");
      },
      &events);
  // The path has to be the vector's first element before Save, because the procedure checks
  // seen->front() for the file.
  events.push_back(Path("two.Z2P"));
  ASSERT_EQ(job.Save(Path("two.Z2P").c_str()), 1) << job.fileProblem();
  EXPECT_EQ(events.back(), "no file yet");  // Save's procedure runs before the job writes
  EXPECT_STREQ(job.getFileName(), Path("two.Z2P").c_str());
  // The format name was set to "OUT" before saving, and the test expects it to be empty
  // afterwards.
  EXPECT_STREQ(job.getFormatFileName(), "");

  ZOLKtoPDSdata opened;
  // The struct gives the open procedure the job it belongs to, so the procedure can count that
  // job's items at the moment it runs.
  struct Seen {
    const ZOLKtoPDSdata *job;
    size_t items;
  } seen = {&opened, 0};
  opened.AttachOpenProc(
      [](void *data) {
        auto *seen = static_cast<Seen *>(data);
        seen->items = seen->job->getDataList().size();
      },
      &seen);
  ASSERT_EQ(opened.Open(Path("two.Z2P").c_str()), 1) << opened.fileProblem();
  EXPECT_EQ(seen.items, 2u);  // Open's procedure runs after loading
  EXPECT_TRUE(opened.getDefined());
  EXPECT_EQ(opened.getDataKey(), jobtest::KeyOf("ABD"));
  EXPECT_STREQ(opened.getFileName(), Path("two.Z2P").c_str());
  EXPECT_STREQ(opened.getFileAttData()->getMissionName(), "Rosetta");
  EXPECT_EQ(opened.getQvtInputVariable(), 3);
  ASSERT_EQ(opened.getDataList().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Att_Data *read = opened.getDataList()[i]->getAttData();
    const Att_Data *saved = job.getDataList()[i]->getAttData();
    // Rows come back by position: 1 for the first item and 2 for the second.
    EXPECT_EQ(opened.getDataList()[i]->getRow(), static_cast<int>(i + 1));
    EXPECT_EQ(read->getComponent(), saved->getComponent());
    EXPECT_EQ(read->getKeboSensor(), saved->getKeboSensor());
    EXPECT_EQ(read->getScanUnit(), -1);
    EXPECT_EQ(read->getAncillary(), saved->getAncillary());
    EXPECT_EQ(read->getMask(), saved->getMask());
    EXPECT_EQ(read->getLowCut(), saved->getLowCut());
    EXPECT_EQ(read->getDataVal2(), 0);  // recomputed by each conversion
  }
}

TEST_F(Job, DefaultAndRealTimeRangesSurviveASaveAndOpen) {
  // The first pass keeps the default range. The second pass makes the start real time by setting
  // both its value and its text to -1.
  for (bool realTime : {false, true}) {
    ZOLKtoPDSdata job;
    NameSource(job, "ABC");
    AddItem(job, 0);
    ZolkTimeStruct *time = job.getTimeData();
    if (realTime) {
      time->items[ZT_START_TIME].value = -1;
      DataSetText(&time->items[ZT_START_TIME], "-1");
    }
    ASSERT_EQ(job.Save(Path("range.Z2P").c_str()), 1) << job.fileProblem();
    ZOLKtoPDSdata opened;
    // Zeroing the start date means that a matching start date after Open must have come from the
    // file and not from the constructor.
    opened.getTimeData()->startYear = opened.getTimeData()->startDay = 0;
    ASSERT_EQ(opened.Open(Path("range.Z2P").c_str()), 1) << opened.fileProblem();
    const ZolkTimeStruct *back = opened.getTimeData();
    EXPECT_EQ(back->items[ZT_START_TIME].value, time->items[ZT_START_TIME].value) << realTime;
    EXPECT_STREQ(back->items[ZT_START_TIME].text, time->items[ZT_START_TIME].text);
    EXPECT_EQ(back->items[ZT_STOP_TIME].value, time->items[ZT_STOP_TIME].value);
    EXPECT_EQ(back->stopYear, time->stopYear);
    EXPECT_EQ(back->stopDay, time->stopDay);
    EXPECT_GE(back->stopDay, 1);
    // The start year and day are compared only for the default range.
    if (!realTime) {
      EXPECT_EQ(back->startYear, time->startYear);
      EXPECT_EQ(back->startDay, time->startDay);
      EXPECT_GE(back->startDay, 1);
    }
  }
}

// New clears the items, the all-sensors flag, the key, the defined flag, the version and the file
// name. It keeps the same time structure object (the pointer is compared), its values, the label
// texts and the source names.
TEST_F(Job, NewKeepsTheRangeLabelsAndSourceNames) {
  ZOLKtoPDSdata job;
  NameSource(job, "ABC");
  AddItem(job, 0);
  job.setAllSensors(true);
  job.setVersion(4);
  job.getFileAttData()->setTargetName("Mars");
  ZolkTimeStruct *time = job.getTimeData();
  time->items[ZT_START_TIME].value = 600;
  int news = 0;
  job.AttachNewProc([](void *count) { ++*static_cast<int *>(count); }, &news);
  EXPECT_EQ(job.New(), 1);
  EXPECT_EQ(news, 1);
  EXPECT_TRUE(job.getDataList().empty());
  EXPECT_FALSE(job.getAllSensors());
  EXPECT_FALSE(job.getDefined());
  EXPECT_EQ(job.getDataKey(), 0u);
  EXPECT_EQ(job.getVersion(), 0);
  EXPECT_STREQ(job.getFileName(), "Untitled.Z2P");
  EXPECT_EQ(job.getTimeData(), time);
  EXPECT_EQ(time->items[ZT_START_TIME].value, 600);
  EXPECT_STREQ(job.getFileAttData()->getTargetName(), "Mars");
  EXPECT_STREQ(job.getZolkData()->items[ZS_VIRTUAL_INSTRUMENT].text, "ABC");
}

TEST_F(Job, FailedSavesAnswerMinusOneAndKeepTheFileName) {
  ZOLKtoPDSdata job;
  NameSource(job, "ABC");
  AddItem(job, 0);
  const std::string directory = Path("locked");
  std::filesystem::create_directory(directory);
  // Mode 0500 leaves the directory without write permission, so creating a file inside it should
  // fail.
  chmod(directory.c_str(), 0500);
  struct Case {
    std::string path;
    const char *message;
  } cases[] = {
      {directory + "/job.Z2P", "Cannot create the job file"},
      {"/dev/full", "Cannot write the job file"},  // a full disk
      {Path("missing/job.Z2P"), "Cannot create the job file"},
  };
  for (const Case &c : cases) {
    // The locked-directory case is skipped when the process can still write there despite the mode
    // bits.
    if (c.path == directory + "/job.Z2P" && access(directory.c_str(), W_OK) == 0) continue;
    EXPECT_EQ(job.Save(c.path.c_str()), -1) << c.path;
    EXPECT_NE(job.fileProblem().find(c.message), std::string::npos) << job.fileProblem();
    // After each failed save, the job keeps "Untitled.Z2P" as its file name.
    EXPECT_STREQ(job.getFileName(), "Untitled.Z2P");
  }
  // Gives the owner write permission to the directory again.
  chmod(directory.c_str(), 0700);

  // A colon in the INSTRUMENT name makes Save refuse the job and write no file.
  DataSetText(&job.getZolkData()->items[ZS_INSTRUMENT], "IN:S");
  EXPECT_EQ(job.Save(Path("colon.Z2P").c_str()), -1);
  EXPECT_NE(job.fileProblem().find("INSTRUMENT name \"IN:S\""), std::string::npos)
      << job.fileProblem();
  EXPECT_FALSE(std::filesystem::exists(Path("colon.Z2P")));
}

TEST_F(Job, LabelTextsThatWouldNotReadBackAreNotSaved) {
  struct Case {
    // A pointer to a PDS_Data setter, so that one loop can try each label field.
    void (PDS_Data::*set)(const char *);
    const char *text;
    const char *message;  // null: the job saves and opens again
  } cases[] = {
      {&PDS_Data::setTargetName, "Ma\nrs", "the TARGET_NAME text holds a line break"},
      {&PDS_Data::setDataSetId, "DS\r", nullptr},
      {&PDS_Data::setProdFullName, "Jane\rDoe", "the PRODUCER_FULL_NAME text holds a carriage"},
      {&PDS_Data::setDescription, "One\n   END_DESCRIPTION\nmore",
       "the DESCRIPTION text holds a line that ends it early"},
      {&PDS_Data::setDescription, "One\n   END_DESCRIPTION\r\n", "ends it early"},
      {&PDS_Data::setNote, "a\rb\n", "the NOTE text holds a carriage return inside a line"},
      {&PDS_Data::setDescription, "   END_DESCRIPTION\nEND_DESCRIPTION\n   END_NOTE", nullptr},
      {&PDS_Data::setNote, "Two\r\nlines\r\n", nullptr},
  };
  for (const Case &c : cases) {
    ZOLKtoPDSdata job;
    NameSource(job, "ABC");
    AddItem(job, 0);
    (job.getFileAttData()->*c.set)(c.text);
    const std::string path = Path("label.Z2P");
    // Removing the file first keeps a file left by an earlier case from satisfying or failing the
    // exists check.
    std::filesystem::remove(path);
    // A case with a message must fail with that text and leave no file. A case without one must
    // save and then open again.
    if (c.message) {
      EXPECT_EQ(job.Save(path.c_str()), -1) << c.text;
      EXPECT_NE(job.fileProblem().find(c.message), std::string::npos) << job.fileProblem();
      EXPECT_FALSE(std::filesystem::exists(path)) << c.text;
    } else {
      ASSERT_EQ(job.Save(path.c_str()), 1) << job.fileProblem();
      ZOLKtoPDSdata opened;
      EXPECT_EQ(opened.Open(path.c_str()), 1) << c.text << ": " << opened.fileProblem();
    }
  }
}

// Three failed Opens follow: a missing file, a directory and a job file with no items. None of
// them runs the open procedure, and all of them leave the items, key, defined flag and file name
// from the kept save.
TEST_F(Job, FailedOpenLeavesTheJobAsItWas) {
  ZOLKtoPDSdata job;
  NameSource(job, "ABC");
  AddItem(job, 0);
  ASSERT_EQ(job.Save(Path("kept.Z2P").c_str()), 1);
  int opens = 0;
  job.AttachOpenProc([](void *count) { ++*static_cast<int *>(count); }, &opens);
  EXPECT_EQ(job.Open(Path("absent.Z2P").c_str()), -1);
  EXPECT_NE(job.fileProblem().find("Cannot open the job file"), std::string::npos);
  // A directory opens as a stream but does not read: that is no empty job file.
  std::filesystem::create_directory(Path("folder.Z2P"));
  EXPECT_EQ(job.Open(Path("folder.Z2P").c_str()), -1);
  EXPECT_NE(job.fileProblem().find("line 1: the file cannot be read: Is a directory"),
            std::string::npos)
      << job.fileProblem();

  // A job file without items reads (batch mode then refuses the conversion), but is not opened:
  // the program could not save such a job either.
  zolk::fixtures::JobFileDesc empty;
  empty.time = zolk::fixtures::JobTimeItems("2004123 00 00 00", 0, "2004124 00 00 00", 0);
  empty.source = zolk::fixtures::JobSourceItems({"SPACE", "M1", "E1", "INS", "ABD"});
  zolk::fixtures::WriteJobFile(Path("empty.Z2P"), empty);
  EXPECT_EQ(job.Open(Path("empty.Z2P").c_str()), -1);
  EXPECT_EQ(job.fileProblem(), Path("empty.Z2P") + " holds no data items");
  EXPECT_EQ(opens, 0);
  EXPECT_EQ(job.getDataList().size(), 1u);
  EXPECT_TRUE(job.getDefined());
  EXPECT_EQ(job.getDataKey(), jobtest::KeyOf("ABC"));
  EXPECT_STREQ(job.getFileName(), Path("kept.Z2P").c_str());

  // Read accepts the same empty file and loads its source key, so the refusal of a file without
  // items belongs to Open and not to Read.
  ZOLKtoPDSdata batch;
  FILE *stream = std::fopen(Path("empty.Z2P").c_str(), "r");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(batch.Read(stream, Path("empty.Z2P")).ok);
  std::fclose(stream);
  EXPECT_EQ(batch.getDataKey(), jobtest::KeyOf("ABD"));
  EXPECT_TRUE(batch.getDataList().empty());
}

TEST_F(Job, SourceNamesWithoutAKeyLoadAnUndefinedJob) {
  ZOLKtoPDSdata job;
  NameSource(job, "ABC");
  AddItem(job, 0);
  ASSERT_EQ(job.Save(Path("gone.Z2P").c_str()), 1);
  // The source has gone from the configuration since: rename it in the file.
  FILE *stream = std::fopen(Path("gone.Z2P").c_str(), "r+");
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
  std::fclose(stream);
  // The 22 is the length of "VIRTUAL_INSTRUMENT ABC": 18 letters and underscore, one space and
  // three letters.
  text.replace(text.find("VIRTUAL_INSTRUMENT ABC"), 22, "VIRTUAL_INSTRUMENT XYZ");
  stream = std::fopen(Path("gone.Z2P").c_str(), "w");
  std::fputs(text.c_str(), stream);
  std::fclose(stream);

  ZOLKtoPDSdata opened;
  ::testing::internal::CaptureStdout();
  // Open still succeeds. It prints the restore message to stdout, leaves the job undefined with
  // key 0, and keeps the loaded item.
  ASSERT_EQ(opened.Open(Path("gone.Z2P").c_str()), 1) << opened.fileProblem();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n Error restoring ZOLK Data Source.");
  EXPECT_FALSE(opened.getDefined());
  EXPECT_EQ(opened.getDataKey(), 0u);
  EXPECT_EQ(opened.getDataList().size(), 1u);
}

// CreatePromoteList makes the object and DemoteData drops it. A second DemoteData with no object
// has no effect. The test expects setPromoteList called without arguments to leave no object
// either.
TEST_F(Job, PromotionObjectLivesFromCreateToDemote) {
  ZOLKtoPDSdata job;
  job.CreatePromoteList();
  ASSERT_NE(job.getPromoteList(), nullptr);
  job.DemoteData();
  EXPECT_EQ(job.getPromoteList(), nullptr);
  job.DemoteData();  // without one: nothing
  job.CreatePromoteList();
  job.setPromoteList();
  EXPECT_EQ(job.getPromoteList(), nullptr);
}

}  // namespace
