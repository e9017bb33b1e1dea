// The product files of a conversion: written under temporary names beside the product,
// published whole over an older product, never opening a name that is taken, and removed by the
// error path or by a termination signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/pds_data.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using zolk::fixtures::ReadTextFile;
using zolk::fixtures::ScratchDir;
using zolk::fixtures::WriteTextFile;
namespace fs = std::filesystem;

class ProductFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string &name) const { return (dir_ / name).string(); }
  // An older complete product ORBIT.CSV and ORBIT.LBL.
  void OlderProduct() {
    WriteTextFile(Path("ORBIT.CSV"), "old table");
    WriteTextFile(Path("ORBIT.LBL"), "old label");
  }
  // Creates the table and the label of ORBIT with their contents written (not closed).
  void WriteProduct() {
    FILE *table = files_.CreateProductFile(PDS_Data::PRODUCT_TABLE, Path("ORBIT.CSV"));
    ASSERT_NE(table, nullptr);
    std::fputs("new table", table);
    FILE *label = files_.CreateProductFile(PDS_Data::PRODUCT_LABEL, Path("ORBIT.LBL"));
    ASSERT_NE(label, nullptr);
    std::fputs("new label", label);
  }
  void CloseProduct() {
    ASSERT_TRUE(files_.CloseProductFile(PDS_Data::PRODUCT_LABEL));
    ASSERT_TRUE(files_.CloseProductFile(PDS_Data::PRODUCT_TABLE));
  }

  ScratchDir dir_;
  PDS_Data files_;
};

TEST_F(ProductFiles, AreWrittenBesideTheProductAndPublishedOverTheOlderOne) {
  OlderProduct();
  WriteProduct();
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(files_.PartialPath(PDS_Data::PRODUCT_TABLE), Path(".ORBIT.CSV.partial." + pid));
  EXPECT_EQ(files_.PartialPath(PDS_Data::PRODUCT_LABEL), Path(".ORBIT.LBL.partial." + pid));
  CloseProduct();
  EXPECT_EQ(ReadTextFile(Path("ORBIT.CSV")), "old table");
  EXPECT_EQ(ReadTextFile(Path("ORBIT.LBL")), "old label");
  EXPECT_EQ(ReadTextFile(Path(".ORBIT.CSV.partial." + pid)), "new table");

  ASSERT_TRUE(files_.PublishProductFiles());
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"ORBIT.CSV", "ORBIT.LBL"}));
  EXPECT_EQ(ReadTextFile(Path("ORBIT.CSV")), "new table");
  EXPECT_EQ(ReadTextFile(Path("ORBIT.LBL")), "new label");
  EXPECT_TRUE(files_.PartialPath(PDS_Data::PRODUCT_TABLE).empty());
  // A published product is no longer the conversion's to remove.
  files_.RemoveCreatedProductFiles();
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"ORBIT.CSV", "ORBIT.LBL"}));
}

TEST_F(ProductFiles, TheErrorPathRemovesOnlyTheTemporaryFiles) {
  OlderProduct();
  WriteProduct();
  files_.RemoveCreatedProductFiles();
  EXPECT_EQ(files_.getCSVSFileid(), nullptr);
  EXPECT_EQ(files_.getLabelFileid(), nullptr);
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"ORBIT.CSV", "ORBIT.LBL"}));
  EXPECT_EQ(ReadTextFile(Path("ORBIT.CSV")), "old table");
  EXPECT_EQ(ReadTextFile(Path("ORBIT.LBL")), "old label");
}

// A file left under the temporary name by a killed run of the same process id, and a link
// planted under the next name: neither is opened or changed, and another name is taken.
TEST_F(ProductFiles, ATakenTemporaryNameIsNeverOpened) {
  const std::string stem = ".ORBIT.CSV.partial." + std::to_string(getpid());
  WriteTextFile(Path(stem), "leftover");
  WriteTextFile(Path("target"), "someone else's file");
  fs::create_symlink(Path("target"), Path(stem + ".1"));
  FILE *table = files_.CreateProductFile(PDS_Data::PRODUCT_TABLE, Path("ORBIT.CSV"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(files_.PartialPath(PDS_Data::PRODUCT_TABLE), Path(stem + ".2"));
  std::fputs("rows", table);
  files_.RemoveCreatedProductFiles();
  EXPECT_EQ(ReadTextFile(Path(stem)), "leftover");
  EXPECT_EQ(ReadTextFile(Path("target")), "someone else's file");
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{stem, stem + ".1", "target"}));
}

TEST_F(ProductFiles, ADirectoryThatCannotTakeThemFailsAtOnce) {
  EXPECT_EQ(files_.CreateProductFile(PDS_Data::PRODUCT_TABLE, Path("missing/ORBIT.CSV")), nullptr);
  EXPECT_EQ(files_.getCSVSFileid(), nullptr);
  EXPECT_TRUE(dir_.Names().empty());
}

// The table cannot take its name (a directory is there): the older label, put aside for the
// renames, comes back, and the temporary files wait for the error path.
TEST_F(ProductFiles, ATableThatCannotBeRenamedLeavesTheOlderProduct) {
  fs::create_directory(Path("ORBIT.CSV"));
  WriteTextFile(Path("ORBIT.CSV/row"), "");
  WriteTextFile(Path("ORBIT.LBL"), "old label");
  WriteProduct();
  CloseProduct();
  EXPECT_FALSE(files_.PublishProductFiles());
  EXPECT_EQ(ReadTextFile(Path("ORBIT.LBL")), "old label");
  files_.RemoveCreatedProductFiles();
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"ORBIT.CSV", "ORBIT.LBL"}));
}

// Runs body in a child process: how it ended (the signal that ended it, or 0 when it exited).
int SignalEndingChild(const std::function<void()> &body) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST_F(ProductFiles, ATerminationSignalRemovesTheTemporaryFilesAndStillEndsTheProcess) {
  OlderProduct();
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    const int ended = SignalEndingChild([&] {
      WriteProduct();
      std::fflush(files_.getCSVSFileid());
      raise(signal);
    });
    EXPECT_EQ(ended, signal);
    EXPECT_EQ(dir_.Names(), (std::set<std::string>{"ORBIT.CSV", "ORBIT.LBL"})) << signal;
    EXPECT_EQ(ReadTextFile(Path("ORBIT.CSV")), "old table");
  }
}

// A signal the process ignores (a run under nohup) stays ignored.
TEST_F(ProductFiles, AnIgnoredSignalStaysIgnored) {
  const int ended = SignalEndingChild([&] {
    std::signal(SIGHUP, SIG_IGN);
    WriteProduct();
    raise(SIGHUP);
    CloseProduct();
    if (!files_.PublishProductFiles()) _exit(1);
  });
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"ORBIT.CSV", "ORBIT.LBL"}));
  EXPECT_EQ(ReadTextFile(Path("ORBIT.CSV")), "new table");
}

// The handlers are there only while files are being written.
TEST_F(ProductFiles, ThePreviousSignalActionsComeBackWhenNothingIsWritten) {
  const auto termAction = [] {
    struct sigaction action = {};
    sigaction(SIGTERM, nullptr, &action);
    return action.sa_handler;
  };
  ASSERT_EQ(termAction(), SIG_DFL);
  WriteProduct();
  EXPECT_NE(termAction(), SIG_DFL);
  CloseProduct();
  ASSERT_TRUE(files_.PublishProductFiles());
  EXPECT_EQ(termAction(), SIG_DFL);
  WriteProduct();
  files_.RemoveCreatedProductFiles();
  EXPECT_EQ(termAction(), SIG_DFL);
}

}  // namespace
