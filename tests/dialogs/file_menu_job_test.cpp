// The File menu over the real conversion job and job files written by the fixtures: Open
// loads the job and takes its name, a job file that does not read leaves the job, its name
// and the title as they were and shows the job's reason, Save writes the opened job back, and
// a job without a source is refused with the job's reason; Save As onto another job file asks
// first (No keeps that file byte for byte and the job's name, Yes replaces it), onto the job's
// own file it asks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/job.h"
#include "tests/dialogs/file_menu_window.h"
#include "tests/engine/job_installation.h"
#include "tools/fixtures/job_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using namespace zolk::fixtures;
using filemenu_test::ExpectedTitle;
using Strings = std::vector<std::string>;

// A job of the source SPACE/M1/E1/INS/ABC with two items.
JobFileDesc TwoItemJob() {
  JobFileDesc job;
  job.time = JobTimeItems("2004123 10 20 30", 37230, "2004124 00 00 00", 0);
  job.source = JobSourceItems({"SPACE", "M1", "E1", "INS", "ABC"}, {1, 1, 1, 1, 1});
  job.items = {JobSensorItem(0), JobSensorItem(2)};
  return job;
}

std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class FileMenuJobTest : public filemenu_test::FileMenuWindow {
 protected:
  static void SetUpTestSuite() { jobtest::Install(); }
  void SetUp() override { Build(job); }

  std::string Path(const std::string &name) const { return (dir / name).string(); }
  void OpenThroughDialog(const std::string &path) {
    Press("openButton2");
    Choose("Open File", path);
  }
  void SaveAsThroughDialog(const std::string &name) {
    Press("saveAsButton2");
    Choose("Save As", name);
  }

  ZOLKtoPDSdata job;
  ScratchDir dir;
};

TEST_F(FileMenuJobTest, OpenLoadsTheJobAndSaveWritesItBack) {
  WriteJobFile(Path("run1.Z2P"), TwoItemJob());
  int opens = 0;
  menu->DocumentOpenNotify([](void *count) { ++*static_cast<int *>(count); }, &opens);
  OpenThroughDialog(Path("run1.Z2P"));
  EXPECT_FALSE(ErrorShown()) << job.fileProblem();
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(job.getDataList().size(), 2u);
  EXPECT_EQ(job.getDataKey(), jobtest::KeyOf("ABC"));
  EXPECT_TRUE(job.getDefined());
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("run1.Z2P").c_str());
  EXPECT_EQ(Title(), ExpectedTitle("run1.Z2P"));

  std::filesystem::remove(Path("run1.Z2P"));
  Press("saveButton2");  // opened by name: no dialog
  EXPECT_FALSE(FileDialogShown("Save As"));
  EXPECT_FALSE(ErrorShown()) << job.fileProblem();
  ASSERT_TRUE(std::filesystem::exists(Path("run1.Z2P")));
  ZOLKtoPDSdata again;
  ASSERT_EQ(again.Open(Path("run1.Z2P").c_str()), 1) << again.fileProblem();
  EXPECT_EQ(again.getDataList().size(), 2u);
}

TEST_F(FileMenuJobTest, AJobFileThatDoesNotReadChangesNothing) {
  WriteJobFile(Path("good.Z2P"), TwoItemJob());
  OpenThroughDialog(Path("good.Z2P"));
  ASSERT_FALSE(ErrorShown()) << job.fileProblem();
  int opens = 0;
  menu->DocumentOpenNotify([](void *count) { ++*static_cast<int *>(count); }, &opens);

  JobFileDesc bad = TwoItemJob();
  bad.itemCount = 3;  // more items announced than written
  WriteJobFile(Path("bad.Z2P"), bad);
  for (const std::string &path : {Path("bad.Z2P"), Path("missing.Z2P")}) {
    OpenThroughDialog(path);
    ASSERT_FALSE(job.fileProblem().empty()) << path;
    EXPECT_EQ(TakeError(), "Error while opening " + path + "!\n" + job.fileProblem());
    EXPECT_EQ(opens, 0) << path;
    EXPECT_EQ(job.getDataList().size(), 2u) << path;
    EXPECT_EQ(job.getDataKey(), jobtest::KeyOf("ABC")) << path;
    EXPECT_STREQ(job.getFileName(), Path("good.Z2P").c_str()) << path;
    EXPECT_STREQ(menu->GetDefaultFileName(), Path("good.Z2P").c_str()) << path;
    EXPECT_EQ(Title(), ExpectedTitle("good.Z2P")) << path;
  }
  EXPECT_NE(job.fileProblem().find("missing.Z2P"), std::string::npos) << job.fileProblem();
}

TEST_F(FileMenuJobTest, AJobWithoutSourceIsRefusedWithItsReason) {
  int saves = 0;
  menu->DocumentSaveNotify([](void *count) { ++*static_cast<int *>(count); }, &saves);
  Press("saveButton2");  // untitled: Save As
  Choose("Save As", Path("empty"));
  EXPECT_EQ(saves, 1);  // the main window's warning runs first
  EXPECT_EQ(TakeError(), "Error while saving " + Path("empty") + "!\n" + job.fileProblem());
  EXPECT_NE(job.fileProblem().find("no data source"), std::string::npos) << job.fileProblem();
  EXPECT_FALSE(std::filesystem::exists(Path("empty.Z2P")));
  EXPECT_EQ(Title(), ExpectedTitle("empty.Z2P"));
}

TEST_F(FileMenuJobTest, SaveAsAsksBeforeReplacingAnotherJobFile) {
  JobFileDesc otherJob = TwoItemJob();
  otherJob.items = {JobSensorItem(1)};
  WriteJobFile(Path("other.Z2P"), otherJob);
  const std::string otherBytes = Bytes(Path("other.Z2P"));
  const std::string question = "Overwrite the file " + Path("other.Z2P") + "? ";

  // Untitled, and with the name typed behind the selected file's (the extension rule makes it
  // that file's name): No saves nothing and keeps the job untitled.
  auto answer = window_test::AnswerNextQuestion(window_test::Answer::No);
  SaveAsThroughDialog(Path("other.Z2Pnewjob1"));
  EXPECT_TRUE(answer->seen);
  EXPECT_EQ(answer->message, question);
  EXPECT_EQ(Bytes(Path("other.Z2P")), otherBytes);
  EXPECT_TRUE(menu->IsUntitled());
  EXPECT_EQ(Title(), ExpectedTitle("untitled.Z2P"));
  EXPECT_FALSE(ErrorShown());

  WriteJobFile(Path("run1.Z2P"), TwoItemJob());
  OpenThroughDialog(Path("run1.Z2P"));
  ASSERT_FALSE(ErrorShown()) << job.fileProblem();
  answer = window_test::AnswerNextQuestion(window_test::Answer::No);
  SaveAsThroughDialog(Path("other"));
  EXPECT_TRUE(answer->seen);
  EXPECT_EQ(answer->message, question);
  EXPECT_EQ(Bytes(Path("other.Z2P")), otherBytes);
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("run1.Z2P").c_str());
  EXPECT_EQ(Title(), ExpectedTitle("run1.Z2P"));
  EXPECT_FALSE(ErrorShown());

  // A new name asks nothing; Yes replaces the other job by this one.
  {
    window_test::QuestionWatch watch;
    SaveAsThroughDialog(Path("copy"));
    EXPECT_EQ(watch.asked(), Strings{});
  }
  const std::string jobBytes = Bytes(Path("copy.Z2P"));
  ASSERT_FALSE(jobBytes.empty());
  answer = window_test::AnswerNextQuestion(window_test::Answer::Yes);
  SaveAsThroughDialog(Path("other"));
  EXPECT_TRUE(answer->seen);
  EXPECT_FALSE(ErrorShown()) << job.fileProblem();
  EXPECT_EQ(Bytes(Path("other.Z2P")), jobBytes);
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("other.Z2P").c_str());
  EXPECT_EQ(Title(), ExpectedTitle("other.Z2P"));

  // The job's own file, also named otherwise, is saved again without a question.
  window_test::QuestionWatch watch;
  for (const std::string &own : {Path("other"), (dir.path() / "." / "other.Z2P").string()}) {
    std::ofstream(Path("other.Z2P"), std::ios::trunc) << "stale\n";
    SaveAsThroughDialog(own);
    EXPECT_FALSE(ErrorShown()) << job.fileProblem();
    EXPECT_EQ(Bytes(Path("other.Z2P")), jobBytes) << own;
  }
  EXPECT_EQ(watch.asked(), Strings{});
}

}  // namespace
