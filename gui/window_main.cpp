// The interactive program's start (see window_main.h).
#include "gui/window_main.h"

#include <X11/Shell.h>
#include <Xm/RepType.h>
#include <Xm/Xm.h>

#include <cstdlib>

#include "gui/main_window.h"
#include "ui/bx_support.h"
#include "ui/message_dialogs.h"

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

void ShowStartupRefusal(int argc, char **argv, const char *message) {
  // The application context and the display stay: the process ends right after, and Xt and
  // Motif would lose memory of what they destroyed.
  XtToolkitInitialize();
  XtAppContext app = XtCreateApplicationContext();
  // Unlike XtVaAppInitialize, XtOpenDisplay fails quietly when there is no display.
  Display *display = XtOpenDisplay(app, nullptr, nullptr, "ORMAK", nullptr, 0, &argc, argv);
  if (!display) return;
  // The dialog's parent is never mapped; it covers the screen, so that the dialog, centred over
  // it, shows in the middle.
  Screen *screen = DefaultScreenOfDisplay(display);
  Widget appShell = XtVaAppCreateShell(
      nullptr, "ORMAK", applicationShellWidgetClass, display, XmNmappedWhenManaged, False, XmNx, 0,
      XmNy, 0, XmNwidth, WidthOfScreen(screen), XmNheight, HeightOfScreen(screen), nullptr);
  XtRealizeWidget(appShell);
  WaitUntilDismissed(PostDialog(appShell, XmDIALOG_ERROR, message, "Error!"));
}
