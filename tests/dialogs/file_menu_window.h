// The stage of the File menu's window tests: a "topLevelShell" with the form "ZOLKtoPDS_form"
// and its "menuBar", the File menu component "fileButtonPrint" in it bound to a document as
// the main window binds the job, and the steps a user takes: pressing an entry, choosing a
// name in a selection dialog, reading and dismissing an error dialog.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/file_button_print.h"
#include "engine/document.h"
#include "tests/support/window_harness.h"

namespace filemenu_test {

// The title of the window after SetProgramName("ZOLKtoPDS") with the file name fileName:
// "ZOLKtoPDS - [<uname -n>] - <fileName behind its last '/'>".
std::string ExpectedTitle(const std::string &fileName);

class FileMenuWindow : public ::testing::Test {
 protected:
  // Builds the stage, binds doc ("*.Z2P", "untitled.Z2P", "ZOLKtoPDS") and shows the shell.
  void Build(Document &doc);
  // Deletes the menu (when the test did not) and destroys the shell.
  void TearDown() override;

  // The pulldown entry named name ("newButton2", ..., "printButton").
  Widget Entry(const char *name);
  void Press(const char *entry);
  // The selection box of the shown dialog titled title (waits for it); null when none shows.
  Widget ShownFileDialog(const char *title);
  // Whether a selection dialog titled title is shown.
  bool FileDialogShown(const char *title);
  // Types name into the shown selection dialog titled title and presses its OK; what that
  // printed on standard output.
  std::string Choose(const char *title, const std::string &name);
  // The message of the shown error dialog "Error!" (waits for it; empty when none shows),
  // which is then dismissed with its OK.
  std::string TakeError();
  // Whether an error dialog "Error!" is shown.
  bool ErrorShown();
  // The title (WM_NAME) and icon name (WM_ICON_NAME) of the shell's window.
  std::string Title();
  std::string IconName();

  Widget shell = nullptr;
  Widget form = nullptr;
  Widget menuBar = nullptr;
  FileButtonPrint *menu = nullptr;
};

}  // namespace filemenu_test
