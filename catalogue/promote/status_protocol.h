// The text lines a promotion sends to the status display.
#pragma once

#include <string>
#include <sys/types.h>

// The line that announces how many entries a promotion will fetch: "PercentSetup %3d\n".
std::string PercentSetupLine(int count);

// The line of one fetch attempt: "List %c %8ld %3d %c - %s from %s\n" with state '+' before
// and '-' after the attempt, the process id, the entry's index (from 0), mark 'P' (pending),
// 'C' (fetched) or 'E' (failed), the file's base name and the server. The state and the mark
// keep their places in the line's layout whatever the widths of the numbers.
std::string ListLine(char state, pid_t pid, int index, char mark, const char *file,
                     const char *server);

// The line sent after the last attempt of each entry.
extern const char *const kPercentDecLine;
