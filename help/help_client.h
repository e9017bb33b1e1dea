// The help client: shows help topics in a viewer process. The first topic starts the
// installation's help server "ormakhelp" with the topic; while it runs, later topics are
// written into its control file "$HOME/.ormakhelp.<pid>" and announced with SIGUSR1.
// Viewer kind 2 (never selected by this program) starts the browser "netscape" with the
// topic's file from the help path instead, a new one per topic.
//
// A request that cannot be served is refused: the reason goes to standard error and stays
// readable through help_last_error(), and the calling process goes on.
//
// The main window calls help_set_resource(kHelpViewerKindKey, kHelpViewerServer) once while
// it is built, and for "HelpIndex...":
//   if (get_help(w, "ZOLKtoPDS.html") != 0) show help_last_error() in an error dialog.
#pragma once

#include <string>
#include <sys/types.h>

// The Xt widget handle, declared as <X11/Intrinsic.h> declares it, so that this header does not
// bring in the X headers (and their macros) for the one argument that is not used.
typedef struct _WidgetRec *Widget;

// Resource key of the viewer kind, and its values: kHelpViewerBrowser selects the browser,
// every other value the help server.
enum { kHelpViewerKindKey = 4 };
enum { kHelpViewerServer = 1, kHelpViewerBrowser = 2 };

// Shows topic (w is not used) through help_display; the browser kind is started with the file
// the help path finds for it (help_start_viewer). 0 when the topic was handed to a viewer or
// topic is null; -1 when refused (no HOME, no process could be started, the control file could
// not be written, no memory).
int get_help(Widget w, const char *topic);

// The reason of the last refused request; empty after a request that was not refused.
const std::string &help_last_error();

// Sets the value of every resource row with key; a key that no row has changes nothing.
void help_set_resource(int key, int value);

// Hands topic to the running help server through help_send_to_viewer, or starts a viewer with
// help_start_viewer when none runs (none started yet, or the last one has ended, which is
// then reaped). The browser kind always starts a new viewer. 0, or -1 when refused.
int help_display(const char *topic);

// Starts a viewer for topic without a shell: "ormakhelp <topic>" or, for the browser kind,
// "netscape <file>" found along PATH, and remembers it as the viewer with its control-file
// name. The process is never waited for; it outlives the caller. 0 (also for a null or empty
// topic); -1 when the server's control file has no home (HOME unset), the fork fails or the
// program cannot be run ("exec ormakhelp failed").
int help_start_viewer(const char *topic);

// Composes the control-file name of the help server with process id pid, "$HOME/.ormakhelp.<pid>",
// HOME being copied on first success. The browser kind has no control file (its own lies in the
// shared temporary directory under a predictable name), so the name becomes empty. 0, or -1
// when HOME is unset or empty.
int help_control_file_name(pid_t pid);

// Replaces the running server's control file by one holding topic (no line end), created
// exclusively with mode 0600 (a link planted at the name is removed, not followed), then sends
// the server SIGUSR1. 0; -1 when there is no control-file name or the file cannot be written
// (no signal is sent then).
int help_send_to_viewer(const char *topic);
