// The main window tests' stage (see main_window_stage.h).
#include "tests/gui/main_window_stage.h"

#include <cstdlib>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tests/support/window_harness.h"

namespace guitest {

void UseInstallation(const e2e::RunEnvironment &env, const std::filesystem::path &work) {
  for (const auto &[name, value] : env) {
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  // The environment is set and the directory changed before the configuration is reset and read,
  // and the catalogue is initialized only after that.
  std::filesystem::current_path(work);
  CfgResetForTests();
  CfgInit();
  dbInitialize();
}

void MainWindowStage::BuildWindow() {
  shell = window_test::MakeTopLevelShell();
  window = new ZOLKtoPDS_form("ZOLKtoPDS_form");
  window->create(shell);
  window->manage();
  // The form must be set before the next line, because W looks widgets up below it.
  form = window->baseWidget();
  menuBar = W("menuBar");
  menu = window->getFileMenu();
  job = window->getDataPtrs();
  ASSERT_TRUE(window_test::ShowShell(shell));
}

void MainWindowStage::TearDown() {
  delete window;
  window = nullptr;
  menu = nullptr;  // went with the window
  FileMenuWindow::TearDown();
}

Widget MainWindowStage::W(const std::string &path) {
  Widget w = window_test::FindWidget(form, path.c_str());
  // A missing widget fails the test with its path but still returns null to the caller.
  EXPECT_NE(w, nullptr) << path;
  return w;
}

void MainWindowStage::PressButton(const std::string &path) {
  window_test::Press(W(path));
  // Pumping after the press lets the press's callbacks and dialogs run before the test checks
  // their effects.
  window_test::Pump();
}

}  // namespace guitest
