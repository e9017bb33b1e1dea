// The interactive program: the application, its "topLevelShell" and the main window, run until
// the shell is destroyed or the user quits. Kept free of X headers, so that the window module's
// entry (app/window_module.cpp) includes it without them.
#pragma once

// Opens the display named by DISPLAY (Xt ends the process with a message when it cannot) as the
// application of class "ORMAK" (resources from its app-defaults and XENVIRONMENT), registers the
// builder's converters and Motif's tear-off converter, makes the popup shell "topLevelShell"
// titled "ZOLKtoPDS" whose destruction ends the process with exit status 0, builds the main
// window "ZOLKtoPDS_form" in it, pops it up and runs the event loop. It never returns: the
// process ends with exit status 0 when the shell is destroyed (a window manager's close) or
// through File > Quit, at any moment of a conversion too, leaving the archive's shared files as
// a termination signal does (EndProcessWithMainShell).
[[noreturn]] void RunWindow(int argc, char **argv);

// Shows message, a setting refused at the start of the interactive program, where the user
// looks: when the display named by DISPLAY opens (as the application of class "ORMAK"), in an
// error dialog titled "Error!" with one OK button, and returns once the user has dismissed it
// (OK, or its window closed); with no display, returns at once and says nothing. Meant for a
// process that ends right after: the application context and the display stay.
void ShowStartupRefusal(int argc, char **argv, const char *message);
