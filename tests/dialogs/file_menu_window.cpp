// The stage of the File menu's window tests (see file_menu_window.h).
#include "tests/dialogs/file_menu_window.h"

#include <X11/Xutil.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>

#include <cstdio>

namespace filemenu_test {

namespace {

// Runs `uname -n` through a pipe and returns its first line. If the pipe cannot be opened, or
// nothing is read, it returns "(uname failed)" instead. At most 255 characters are read, so a
// longer node name would be cut.
std::string UnameNode() {
  FILE *uname = popen("uname -n", "r");
  if (!uname) return "(uname failed)";
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, uname) != nullptr;
  pclose(uname);
  std::string node = read ? line : "(uname failed)";
  // Drops the newline fgets keeps, so the name can sit inside the expected title.
  if (!node.empty() && node.back() == '\n') node.pop_back();
  return node;
}

}  // namespace

std::string ExpectedTitle(const std::string &fileName) {
  // Static, so the pipe runs once per process, on the first call; every later title reuses that
  // node name.
  static const std::string node = UnameNode();
  // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  // "/data/jobs/run1.Z2P" becomes "run1.Z2P", and "untitled.Z2P" stays as it is.
  return "ZOLKtoPDS - [" + node + "] - " + fileName.substr(fileName.rfind('/') + 1);
}

void FileMenuWindow::Build(Document &doc) {
  shell = window_test::MakeTopLevelShell();
  form = XtVaCreateManagedWidget("ZOLKtoPDS_form", xmFormWidgetClass, shell, XmNwidth, 420,
                                 XmNheight, 260, nullptr);
  menuBar = XmCreateMenuBar(form, const_cast<char *>("menuBar"), nullptr, 0);
  XtVaSetValues(menuBar, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                XmNtopAttachment, XmATTACH_FORM, nullptr);
  XtManageChild(menuBar);
  menu = new FileButtonPrint("fileButtonPrint");
  menu->create(menuBar);
  menu->manage();
  // Binds the document with the same pattern, default name and program name the header promises,
  // so titles compare against ExpectedTitle.
  menu->DocumentAttach(&doc, "*.Z2P");
  menu->SetDefaultFileName("untitled.Z2P");
  menu->SetProgramName("ZOLKtoPDS");
  // ASSERT in a void helper only returns from Build; the test is still marked failed, and SetUp
  // goes on.
  ASSERT_TRUE(window_test::ShowShell(shell));
}

void FileMenuWindow::TearDown() {
  // Deleting a null menu is a no-op, so this also runs when Build stopped early.
  delete menu;
  if (shell) XtDestroyWidget(shell);
  window_test::Pump();
}

Widget FileMenuWindow::Entry(const char *name) {
  // Searches anywhere under the menu bar. A missing entry fails the test through EXPECT but
  // returns null, so the test continues.
  Widget entry = window_test::FindWidget(menuBar, (std::string("*pulldownMenu2.") + name).c_str());
  EXPECT_NE(entry, nullptr) << name;
  return entry;
}

void FileMenuWindow::Press(const char *entry) {
  window_test::Press(Entry(entry));
  // Pumping lets the entry's callbacks run, and any dialog they post appear, before the caller
  // looks.
  window_test::Pump();
}

Widget FileMenuWindow::ShownFileDialog(const char *title) {
  Widget dialogShell = nullptr;
  // The assignment inside the predicate keeps the shell that ended the wait; it stays null if
  // PumpUntil gives up.
  window_test::PumpUntil([&] { return (dialogShell = window_test::FindShownShell(title)); });
  return dialogShell ? window_test::FindWidget(dialogShell, "filesb") : nullptr;
}

bool FileMenuWindow::FileDialogShown(const char *title) {
  window_test::Pump();
  return window_test::FindShownShell(title) != nullptr;
}

std::string FileMenuWindow::Choose(const char *title, const std::string &name) {
  Widget box = ShownFileDialog(title);
  EXPECT_NE(box, nullptr) << title;
  // Returns before capturing, so stdout capture is never left open when no dialog showed.
  if (!box) return "";
  window_test::SetText(XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT), name.c_str());
  ::testing::internal::CaptureStdout();
  window_test::Press(XmFileSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON));
  window_test::Pump();
  return ::testing::internal::GetCapturedStdout();
}

std::string FileMenuWindow::TakeError() {
  Widget errorShell = nullptr;
  window_test::PumpUntil([&] { return (errorShell = window_test::FindShownShell("Error!")); });
  if (!errorShell) return "";
  Widget box = window_test::FindWidget(errorShell, "dialog");
  const std::string message = window_test::XmStringText(box, XmNmessageString);
  window_test::Press(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
  // Waits until the dialog is gone, so a later ErrorShown or TakeError does not see this same
  // error again.
  window_test::PumpUntil([&] { return !window_test::IsShown(errorShell); });
  return message;
}

bool FileMenuWindow::ErrorShown() {
  window_test::Pump();
  return window_test::FindShownShell("Error!") != nullptr;
}

std::string FileMenuWindow::Title() {
  window_test::Pump();
  return window_test::WindowName(shell);
}

std::string FileMenuWindow::IconName() {
  window_test::Pump();
  char *name = nullptr;
  // A zero status or a null name means the window has no icon name; a returned name must be freed
  // with XFree.
  if (!XGetIconName(XtDisplay(shell), XtWindow(shell), &name) || !name) return "";
  std::string text = name;
  XFree(name);
  return text;
}

}  // namespace filemenu_test
