// Starts the configuration and the catalogue as the program does at start-up (CfgInit, then
// dbInitialize) and reports the back end that opened: "opened <SQLite|MySQL|dBase>". The
// start-up tests run it as a child process with the environment of each case.
#include <cstdio>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"

int main() {
  CfgInit();
  dbInitialize();
  std::printf("opened %s\n", dbIsSQLite() ? "SQLite" : dbIsMySQL() ? "MySQL" : "dBase");
  return 0;
}
