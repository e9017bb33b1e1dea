// The program and its window module, through the real program: a batch conversion and
// -version map no X or Motif library (as the dynamic loader reports with LD_DEBUG=files) while
// the window's run does; and a program whose window module is missing, broken or without its
// entry ends the window's run with the module's path and the reason on standard error and
// exit status 5, while its batch runs need no module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/loaded_objects.h"
#include "tests/engine_e2e/conversion_installation.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

const int kModuleUnavailable = 5;

class WindowModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    installation_ = new Installation;
    installation_->Write(RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000));
    WriteJobFile(
        installation_->Work() / "job.Z2P",
        Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  }
  static void TearDownTestSuite() { delete installation_; }

  static Installation *installation_;
};

Installation *WindowModule::installation_ = nullptr;

TEST_F(WindowModule, OnlyTheWindowsRunMapsXAndMotif) {
  const struct Case {
    std::vector<std::string> arguments;
    int status;
    bool window;
  } cases[] = {
      {{"-version"}, 0, false},
      {{"-FName", "job"}, 0, false},
      // Without a display the window's run ends in Xt, after the module is loaded.
      {{}, 1, true},
  };
  for (const Case &c : cases) {
    const RunResult run =
        installation_->RunProgram(c.arguments, {{"LD_DEBUG", "files"}, {"DISPLAY", ""}});
    const std::string words = c.arguments.empty() ? "(no argument)" : c.arguments[0];
    EXPECT_EQ(run.status, c.status) << words << "\n" << run.out;
    const std::vector<std::string> objects = LoadedObjects(run.err);
    ASSERT_FALSE(objects.empty()) << words << "\n" << run.err;
    const std::vector<std::string> window = ObjectsNamed(objects, R"(lib(Xm|Xt|X11)\.so)");
    if (c.window)
      EXPECT_FALSE(window.empty()) << words << "\n" << run.err;
    else
      EXPECT_TRUE(window.empty()) << words << ": " << testing::PrintToString(window);
  }
  EXPECT_NE(installation_->WorkFile("ABC20040050300E_FLUS01.CSV"), "");
}

// A copy of the program in <scratch>/alone/bin looks for its module in
// <scratch>/alone/lib/zolktopds, whatever the current directory holds.
TEST_F(WindowModule, AModuleThatCannotBeLoadedEndsTheWindowsRunWithItsReason) {
  const fs::path alone = installation_->root() / "alone";
  const fs::path program = alone / "bin" / "ZOLKtoPDS";
  const fs::path module = alone / "lib" / "zolktopds" / "zolk_window.so";
  fs::create_directories(program.parent_path());
  fs::create_directories(module.parent_path());
  fs::copy_file(ZOLK_PROGRAM, program);
  // The work directory's ../lib/zolktopds holds a real module, which must not be taken.
  const fs::path besideWork = installation_->root() / "lib" / "zolktopds" / "zolk_window.so";
  fs::create_directories(besideWork.parent_path());
  fs::copy_file(ZOLK_WINDOW_MODULE_FILE, besideWork);

  const struct Case {
    const char *what;
    const char *moduleFile;  // copied to the module's place; null: none, "": a text file
    const char *reason;
    int status;
  } cases[] = {
      {"missing", nullptr, "cannot open shared object file: No such file or directory",
       kModuleUnavailable},
      {"not a shared object", "", "file too short", kModuleUnavailable},
      {"without the entry", ZOLK_OTHER_MODULE, "undefined symbol: ZolkWindowMain",
       kModuleUnavailable},
      {"the window module", ZOLK_WINDOW_MODULE_FILE, "Can't open display", 1},
  };
  for (const Case &c : cases) {
    fs::remove(module);
    if (c.moduleFile && *c.moduleFile)
      fs::copy_file(c.moduleFile, module);
    else if (c.moduleFile)
      std::ofstream(module) << "not a module\n";
    const RunResult run = RunProgramFile(program, installation_->Work(), installation_->root(), {},
                                         installation_->Environment({{"DISPLAY", ""}}));
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << "\n" << run.err;
    if (c.status == kModuleUnavailable) {
      const std::string message = "ZOLKtoPDS: cannot load the window module " + module.string();
      EXPECT_EQ(run.err.rfind(message + ": ", 0), 0u) << c.what << "\n" << run.err;
    }
  }

  // Batch runs of the lone program need no module.
  fs::remove(module);
  const RunResult run = RunProgramFile(program, installation_->Work(), installation_->root(),
                                       {"-version"}, installation_->Environment());
  EXPECT_EQ(run.out, "1.2\n");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace e2e
