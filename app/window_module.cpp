// The window module's entries (see window_module.h).
#include "app/window_module.h"

#include "gui/window_main.h"

void ZolkWindowMain(int argc, char **argv) { RunWindow(argc, argv); }

void ZolkWindowRefusal(int argc, char **argv, const char *message) {
  ShowStartupRefusal(argc, argv, message);
}
