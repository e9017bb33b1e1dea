// The program's revision, cut out of its version ident, and the "-version" option.
#include "extras/version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The version ident: the unit's name, the revision, the date and the maker, separated by
// blanks. Writable: ProgRev ends the revision word in place.
char g_version_ident[] = "ProgRev 1.2 2005/03/14 ormak";
const char kUnitName[] = "ProgRev";

}  // namespace

const char *ProgRev() {
  char *word = std::strstr(g_version_ident, kUnitName) + std::strlen(kUnitName);
  word += std::strspn(word, " ");
  word[std::strcspn(word, " ")] = '\0';
  return word;
}

void CheckVersionArg(int argc, char **argv) {
  for (int i = 0; i < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], "-version") == 0) {
      std::printf("%s\n", ProgRev());
      std::exit(0);
    }
  }
}
