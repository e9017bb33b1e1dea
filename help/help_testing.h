// Hooks for the tests of the help library only: the process-wide state of the help client
// and the help path, read and put back to its state at process start.
#pragma once

#include <string>
#include <sys/types.h>

// Forgets the viewer, its control-file name and the copy of HOME, puts the resource table back
// to its initial values and forgets the help path (path_reset_for_tests). Running viewers are
// left alone.
void help_reset_for_tests();

// Forgets the help path, so that the next use builds it again from the environment.
void path_reset_for_tests();

// The process id of the last viewer started, 0 before the first.
pid_t help_viewer_pid();

// The control-file name of the current viewer; empty when it has none.
const std::string &help_control_file();
