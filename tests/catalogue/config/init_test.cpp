// Start-up: finding the configuration files through ORMAK_CONFIG and ORMAK_HOME, reading them
// once, and the exits for files that cannot be found or opened (run in child processes).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/util/environment.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"

using namespace zolk::fixtures;

namespace {

// One chain project/M/E/I/V with one item. The level entry for the project has no values, so the
// default RealTimePath answers.
Installation SmallInstallation(const std::string &project, const std::string &realTimePath) {
  Installation installation;
  installation.projects = {Chain({project, "M", "E", "I", "V"})};
  installation.db.items = {{"RealTimePath", {realTimePath}}};
  installation.db.levels = {{project, {}}};
  return installation;
}

class CfgInitTest : public testing::Test {
 protected:
  // The hierarchy is held process-wide, and CfgInit keeps one already read, so every test starts
  // and ends reset.
  void SetUp() override { CfgResetForTests(); }
  void TearDown() override { CfgResetForTests(); }

  // Runs CfgInit and returns what it printed on stderr.
  std::string Init() {
    testing::internal::CaptureStderr();
    CfgInit();
    return testing::internal::GetCapturedStderr();
  }

  // Returns the name of the first project, or "(none)" before any read.
  std::string ProjectName() const {
    return CfgProjects() ? static_cast<StrHierNode *>(CfgProjects()->data)->name : "(none)";
  }

  ScratchDir dir_;
  // Both variables are cleared, so only what a test sets is seen.
  ScopedEnv home_{"ORMAK_HOME", nullptr};
  ScopedEnv config_{"ORMAK_CONFIG", nullptr};
};

// Settings in ORMAK.cfg reach the environment, ORMAK_CONFIG becomes home/config, and GetGoodPath
// finds files there or answers null.
TEST_F(CfgInitTest, ReadsTheInstallationUnderOrmakHome) {
  Installation installation = SmallInstallation("HOME", "/rt");
  installation.ormakCfg = {{"ZOLK_T_SETTING", "from-ormak"}};
  WriteInstallation(dir_.path(), installation);
  setenv("ORMAK_HOME", dir_.path().c_str(), 1);
  EXPECT_EQ(Init(), "");
  EXPECT_EQ(ProjectName(), "HOME");
  EXPECT_STREQ(GetEnv("ZOLK_T_SETTING"), "from-ormak");
  EXPECT_EQ(std::string(GetEnv("ORMAK_CONFIG")), (dir_.path() / "config").string());
  EXPECT_STREQ(CfgGetItem("RealTimePath", 0, "HOME", "M", "E", "I", "V", nullptr), "/rt");
  EXPECT_EQ(std::string(GetGoodPath("DB.cfg")), (dir_.path() / "config" / "DB.cfg").string());
  EXPECT_EQ(GetGoodPath("absent.cfg"), nullptr);
}

// The second CfgInit keeps the same list and the project FIRST, even though the files on disk
// changed.
TEST_F(CfgInitTest, SecondCallKeepsTheHierarchy) {
  WriteInstallation(dir_.path(), SmallInstallation("FIRST", "/rt"));
  setenv("ORMAK_HOME", dir_.path().c_str(), 1);
  Init();
  LinkNode_s *projects = CfgProjects();
  WriteInstallation(dir_.path(), SmallInstallation("SECOND", "/rt"));
  Init();
  EXPECT_EQ(CfgProjects(), projects);
  EXPECT_EQ(ProjectName(), "FIRST");
}

// Each file is taken from ORMAK_CONFIG when it exists there. PROJECTS.cfg is missing there, so it
// comes from ORMAK_HOME with a notice, while DB.cfg comes from ORMAK_CONFIG.
TEST_F(CfgInitTest, OrmakConfigWinsFileByFileAndDefaultsToOrmakHome) {
  WriteInstallation(dir_.path() / "home", SmallInstallation("HOME", "/home-rt"));
  Installation elsewhere = SmallInstallation("HOME", "/config-rt");
  elsewhere.writeProjectsCfg = false;
  elsewhere.writeOrmakCfg = true;
  InstallationPaths other = WriteInstallation(dir_.path() / "other", elsewhere);
  setenv("ORMAK_HOME", (dir_.path() / "home").c_str(), 1);
  setenv("ORMAK_CONFIG", other.config.c_str(), 1);
  EXPECT_EQ(Init(), "Defaulting to $ORMAK_HOME for PROJECTS.cfg.\n");
  EXPECT_EQ(ProjectName(), "HOME");
  EXPECT_STREQ(CfgGetItem("RealTimePath", 0, "HOME", nullptr),
               "/config-rt");  // DB.cfg of ORMAK_CONFIG
}

// An ORMAK_CONFIG setting in ORMAK.cfg reaches the environment, but the files are still read from
// ORMAK_HOME.
TEST_F(CfgInitTest, OrmakConfigInsideOrmakCfgDoesNotMoveTheFiles) {
  Installation installation = SmallInstallation("HOME", "/rt");
  installation.ormakCfg = {{"ORMAK_CONFIG", (dir_.path() / "nowhere").string()}};
  WriteInstallation(dir_.path(), installation);
  setenv("ORMAK_HOME", dir_.path().c_str(), 1);
  EXPECT_EQ(Init(), "");
  EXPECT_EQ(ProjectName(), "HOME");
  EXPECT_EQ(std::string(GetEnv("ORMAK_CONFIG")), (dir_.path() / "nowhere").string());
}

// Each pass uses a new directory and a reset, so the second pass reads TWO instead of keeping ONE.
TEST_F(CfgInitTest, ReadsSeveralInstallationsAfterReset) {
  for (const char *project : {"ONE", "TWO"}) {
    ScratchDir dir;
    WriteInstallation(dir.path(), SmallInstallation(project, std::string("/") + project));
    ScopedEnv home("ORMAK_HOME", dir.path().c_str());
    CfgResetForTests();
    Init();
    EXPECT_EQ(ProjectName(), project);
    EXPECT_STREQ(CfgGetItem("RealTimePath", 0, project, nullptr),
                 (std::string("/") + project).c_str());
  }
}

using CfgInitDeathTest = CfgInitTest;

// Death tests run CfgInit in a child process. With no ORMAK_HOME, it exits with status 2.
TEST_F(CfgInitDeathTest, NoInstallationEndsWithStatus2) {
  EXPECT_EXIT(CfgInit(), testing::ExitedWithCode(2),
              "^Cannot read PROJECTS configuration \\[NULL\\]\nIs ORMAK_HOME set\\?\n$");
}

TEST_F(CfgInitDeathTest, MissingDbCfgEndsWithStatus2) {
  Installation installation = SmallInstallation("HOME", "/rt");
  installation.writeDbCfg = false;
  WriteInstallation(dir_.path(), installation);
  setenv("ORMAK_HOME", dir_.path().c_str(), 1);
  EXPECT_EXIT(CfgInit(), testing::ExitedWithCode(2), "^Cannot read DB configuration \\[NULL\\]\n$");
}

// Descriptors that fill the process's descriptor table, closed again at exit.
std::vector<int> fillers;
// Registered with atexit by ExhaustDescriptors, so the filler descriptors are closed when the
// child process ends.
void CloseFillers() {
  for (int fd : fillers) close(fd);
}

// Leaves no descriptor free, so that a readable file still cannot be opened.
void ExhaustDescriptors() {
  // Caps the process at 64 descriptors, then opens /dev/null until open fails, so the next fopen
  // fails with "Too many open files". This runs only in the EXPECT_EXIT child.
  struct rlimit limit = {64, 64};
  setrlimit(RLIMIT_NOFILE, &limit);
  for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
  std::atexit(CloseFillers);
}

TEST_F(CfgInitDeathTest, UnopenableProjectsCfgEndsWithStatus3) {
  Installation installation = SmallInstallation("HOME", "/rt");
  // No ORMAK.cfg is written, and the expected message names PROJECTS.cfg as the file that could
  // not be opened.
  installation.writeOrmakCfg = false;
  InstallationPaths paths = WriteInstallation(dir_.path(), installation);
  setenv("ORMAK_HOME", dir_.path().c_str(), 1);
  std::string projects = (paths.config / "PROJECTS.cfg").string();
  // Status 3 marks a file that exists but cannot be opened, where a file that cannot be found ends
  // with 2.
  EXPECT_EXIT(
      {
        ExhaustDescriptors();
        CfgInit();
      },
      testing::ExitedWithCode(3),
      "^open_config.pc_open_input.fopen: Too many open files\n\\.\\.\\.Error opening " + projects +
          "\n$");
}

}  // namespace
