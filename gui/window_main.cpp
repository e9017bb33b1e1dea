// The interactive program's start (see window_main.h).
#include "gui/window_main.h"

#include <X11/Shell.h>
#include <Xm/RepType.h>
#include <Xm/Xm.h>

#include <cstdlib>

#include "gui/main_window.h"
#include "ui/bx_support.h"

namespace {

// The main window: deleted by its Quit, or left to the process's end when the shell goes.
ZOLKtoPDS_form *mainWindow = nullptr;

}  // namespace

void RunWindow(int argc, char **argv) {
  XtAppContext app = nullptr;
  Widget appShell = XtVaAppInitialize(&app, "ORMAK", nullptr, 0, &argc, argv, nullptr, nullptr);
  RegisterBxConverters(app);
  XmRepTypeInstallTearOffModelConverter();

  Widget shell = XtVaCreatePopupShell("topLevelShell", topLevelShellWidgetClass, appShell, XmNtitle,
                                      "ZOLKtoPDS", nullptr);
  EndProcessWithMainShell(shell);

  mainWindow = new ZOLKtoPDS_form("ZOLKtoPDS_form");
  mainWindow->create(shell);
  mainWindow->manage();
  XtSetValues(mainWindow->baseWidget(), nullptr, 0);

  XtPopup(shell, XtGrabNone);
  XtAppMainLoop(app);
  std::exit(0);  // the loop ends only when the application asks it to, which it never does
}
