// The status display's protocol lines (see status_protocol.h).
#include "catalogue/promote/status_protocol.h"

#include <cstdio>

const char *const kPercentDecLine = "PercentDec\n";

std::string PercentSetupLine(int count) {
  char line[32];
  // %3d pads to three columns, so count 7 gives "PercentSetup   7\n"; even the widest int fits the
  // 32 bytes, so the line is never cut.
  std::snprintf(line, sizeof line, "PercentSetup %3d\n", count);
  return line;
}

std::string ListLine(char state, pid_t pid, int index, char mark, const char *file,
                     const char *server) {
  char head[64];
  // The pid is widened to long to match %ld on any pid_t width; file and server follow the head at
  // full length.
  std::snprintf(head, sizeof head, "List %c %8ld %3d %c - ", state, static_cast<long>(pid), index,
                mark);
  // A null file or server leaves its field empty, as in "List + ... P -  from \n".
  return std::string(head) + (file ? file : "") + " from " + (server ? server : "") + "\n";
}
