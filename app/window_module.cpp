// The window module's entry (see window_module.h).
#include "app/window_module.h"

#include "gui/window_main.h"

void ZolkWindowMain(int argc, char **argv) { RunWindow(argc, argv); }
