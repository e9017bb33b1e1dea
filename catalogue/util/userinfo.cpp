// Temporary directory, home directory and user name look-ups from the environment and the
// password database.
#include "catalogue/util/userinfo.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Copies text into the given result buffer and returns the buffer's text.
static char *KeepIn(std::string &buffer, const char *text) {
  buffer = text;
  return &buffer[0];
}

char *GetTempDirectory() {
  static std::string buffer;
  const char *temp = std::getenv("TEMP");
  return KeepIn(buffer, temp ? temp : "/tmp");
}

char *GetHomeDirectory() {
  if (char *home = std::getenv("HOME")) return home;
  struct passwd *entry = getpwuid(getuid());
  return entry ? entry->pw_dir : nullptr;
}

char *GetUserName() {
  static std::string buffer;
  if (const char *user = std::getenv("USER")) return KeepIn(buffer, user);
  struct passwd *entry = getpwuid(geteuid());
  return KeepIn(buffer, entry && entry->pw_name ? entry->pw_name : "unknown");
}
