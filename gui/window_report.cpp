// The engine's report in the window (see window_report.h).
#include "gui/window_report.h"

#include "ui/message_dialogs.h"

void WindowReport::ShowMessage(int type, const char *title, const std::string &text) {
  // Posted without waiting, so ShowMessage returns while the dialog is still up.
  PostDialog(shell_, type, text.c_str(), title);
}

bool WindowReport::AskYesNo(const std::string &question) {
  // Only an answer of 1 counts as Yes.
  return AskUser(shell_, question.c_str()) == 1;
}

ScopedWindowReport::ScopedWindowReport(Widget shell)
    : previous_(InstallEngineReport(std::make_unique<WindowReport>(shell))) {}

ScopedWindowReport::~ScopedWindowReport() { InstallEngineReport(std::move(previous_)); }
