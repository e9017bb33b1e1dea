// A program that makes dBase catalogue look-ups, for the test that counts their system calls:
// it reads the installation named by the environment, then looks up the header file of each
// span given on its command line and prints "<status> <path>" per look-up. Each look-up is
// framed by a write to descriptor -1, a call that does nothing but shows in a trace of the
// program's system calls where one look-up ends and the next begins.
//
//   vexor_lookups <data key> (<begin year> <day> <msec> <end year> <day> <msec>)...
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"

namespace {

const char kMark[] = "look-up mark";

void Mark() {
  if (write(-1, kMark, sizeof kMark - 1) != -1) std::abort();
}

int Number(const char *text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

}  // namespace

int main(int argc, char **argv) {
  if (argc < 8 || (argc - 2) % 6 != 0) {
    std::fprintf(stderr, "usage: %s key (begin-year day msec end-year day msec)...\n", argv[0]);
    return 2;
  }
  CfgInit();
  dbInitialize();
  const DataKey key = static_cast<DataKey>(std::strtoul(argv[1], nullptr, 10));
  for (int at = 2; at + 6 <= argc; at += 6) {
    char path[DB_PATH_SIZE] = "", dataPath[DB_PATH_SIZE] = "";
    Mark();
    const int status = dbZOLKGetFile(
        key, static_cast<short>(Number(argv[at])), static_cast<short>(Number(argv[at + 1])),
        Number(argv[at + 2]), static_cast<short>(Number(argv[at + 3])),
        static_cast<short>(Number(argv[at + 4])), Number(argv[at + 5]), _H_, "", path, dataPath);
    Mark();
    std::printf("%d %s\n", status, path);
  }
  return 0;
}
