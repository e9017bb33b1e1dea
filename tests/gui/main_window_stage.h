// The main window in process as the program builds it, for the window tests that drive it
// over an installation.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/job.h"
#include "gui/main_window.h"
#include "tests/dialogs/file_menu_window.h"
#include "tests/engine_e2e/program_run.h"

namespace guitest {

// Points this process at an installation as scripts/run.sh points the program: the variables
// of env set (an empty value unsets one), work the current directory, and the configuration
// and the catalogue read afresh.
void UseInstallation(const e2e::RunEnvironment &env, const std::filesystem::path &work);

// The main window under a "topLevelShell". It is the File menu tests' stage built for real, so
// their steps (entries, selection dialogs, error dialogs, the title) drive it.
class MainWindowStage : public filemenu_test::FileMenuWindow {
 protected:
  // Builds the main window and shows it.
  void BuildWindow();
  // Deletes the window with its menu, then the stage.
  void TearDown() override;

  // A widget of the main window by its path below the form.
  Widget W(const std::string &path);
  void PressButton(const std::string &path);

  ZOLKtoPDS_form *window = nullptr;
  ZOLKtoPDSdata *job = nullptr;
};

}  // namespace guitest
