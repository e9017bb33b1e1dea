// The message texts of the catalogue's statuses.
#include "catalogue/db/db.h"
#include "catalogue/db/lock_wait.h"

const char *db_msgs(int code) {
  // These come from the core itself and mean one thing whatever the back end.
  switch (code) {
    case DB_NO_REALTIME_PATH:
      return "ERROR - dbZOLKGetRealTimeFile - No RealTimePath for the source!";
    case DB_PATH_TOO_LONG:
      return "ERROR - Path of the catalogue file is too long!";
    case DB_LOCK_GIVEN_UP:
      return CatalogueLockGivenUpText();
    default:
      // Every other status is recorded by the back end that answered it.
      return dbErrorMsg();
  }
}
