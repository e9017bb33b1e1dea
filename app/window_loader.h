// Loading the window module, to run the window or to show a setting refused at its start-up: the
// program finds it beside its own file, never through the current directory or the environment,
// and ends with a clear message when it cannot load it to run the window.
#pragma once

#include <string>

// Exit status of a run that was to open the window but could not load the window module.
constexpr int kWindowModuleUnavailable = 5;

// Loads the window module of this program and runs its window with argc and argv. The module
// is ZOLK_WINDOW_MODULE taken from the folder of the program's file as /proc/self/exe names it
// ("/opt/zolk/bin/ZOLKtoPDS" gives "/opt/zolk/lib/zolktopds/zolk_window.so"). Never returns:
// the window ends the process. When the program's file is unknown, or the module cannot be
// loaded or lacks its entry, it writes "ZOLKtoPDS: cannot load the window module <path>:
// <reason>" (the reason from dlerror) on standard error and ends the process with exit status
// kWindowModuleUnavailable.
[[noreturn]] void RunWindowModule(int argc, char **argv);

// Shows message, a setting refused at the window's start-up, in the window module's dialog
// (ShowStartupRefusal, gui/window_main.h) with argc and argv as the window would have them, and
// returns once the user has dismissed it. Returns at once, adding nothing to what standard error
// said, when the module cannot be loaded or no display opens.
void ShowRefusalInWindow(int argc, char **argv, const std::string &message);
