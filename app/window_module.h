// The window module: the program's window (the window folders over Motif, Xt and X11) built as
// a module of its own, which the program loads only when it opens its window, so that a batch
// run maps no X or Motif library. The module takes the engine and the job from the program.
#pragma once

// The module's entry that runs the window, looked up by the name kWindowEntryName once the
// module is loaded: runs the window (RunWindow, gui/window_main.h) and never returns.
extern "C" [[noreturn]] void ZolkWindowMain(int argc, char **argv);

constexpr char kWindowEntryName[] = "ZolkWindowMain";
using WindowEntry = void (*)(int argc, char **argv);

// The module's entry that shows a setting refused at the window's start-up, looked up by the
// name kRefusalEntryName: ShowStartupRefusal (gui/window_main.h), which returns once the user
// has dismissed the message, or at once when no display opens.
extern "C" void ZolkWindowRefusal(int argc, char **argv, const char *message);

constexpr char kRefusalEntryName[] = "ZolkWindowRefusal";
using RefusalEntry = void (*)(int argc, char **argv, const char *message);
