// Names and paths of data files: the archive name of a catalogue entry, the real-time files of
// a source and the data file that goes with a header file.
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue/db/db.h"

// Every type other than _D_ and _I_, _H_AND_D_ among them, gives 'H', so a request for a header
// and its data names the header file first.
char dbKindLetter(DbFileType type) {
  switch (type) {
    case _D_:
      return 'D';
    case _I_:
      return 'I';
    default:
      return 'H';
  }
}

// The name lives in one static buffer that the next call overwrites and that holds at most 127
// characters; seconds are dropped, so msec 5400000 gives hour 01 and minute 30.
const char *MakeFileName(const char *virtualName, int year, int day, int msec, char kind) {
  static char name[128];
  std::snprintf(name, sizeof name, "%s%04d%03d%02d%02d%c", virtualName, year, day, msec / 3600000,
                (msec % 3600000) / 60000, kind);
  return name;
}

void dbDataPathOfHeader(const char *headerPath, const char *extension, char *dataPath) {
  std::snprintf(dataPath, DB_PATH_SIZE, "%s", headerPath);
  size_t length = std::strlen(dataPath);
  size_t extensionLength = extension ? std::strlen(extension) : 0;
  // The letter just before the extension becomes 'D': "dir/srcH.dat" with ".dat" has length 12, so
  // index 7, the 'H', is changed; a path no longer than its extension stays as it is.
  if (length > extensionLength) dataPath[length - extensionLength - 1] = 'D';
}

int dbZOLKGetRealTimeFile(DataKey key, DbFileType type, const char *extension, char *path,
                          char *dataPath) {
  const char *directoryPath = dbCfgPath(key, "RealTimePath");
  if (!directoryPath) return DB_NO_REALTIME_PATH;
  const std::string directory = directoryPath;
  if (!extension) extension = "";
  int length = std::snprintf(path, DB_PATH_SIZE, "%s/%s%c%s", directory.c_str(), dbVirtualName(key),
                             dbKindLetter(type), extension);
  // snprintf answers the length it would have written, so a result of DB_PATH_SIZE or more means
  // the path was cut short.
  if (length < 0 || length >= DB_PATH_SIZE) return DB_PATH_TOO_LONG;
  // dataPath is written only for _H_AND_D_; for other types it keeps what it held.
  if (type == _H_AND_D_) dbDataPathOfHeader(path, extension, dataPath);
  return 1;
}
