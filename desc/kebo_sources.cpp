// The installation's functions behind the KEBO file cache: the data catalogue's names and
// paths and the utility library's home directory.
//
// Promotion is not part of this build yet: until it is, no KEBO file can be promoted.
#include "desc/kebo_sources.h"

#include "catalogue/db/db.h"
#include "catalogue/util/userinfo.h"

namespace {

const char* HomeDirectory() { return GetHomeDirectory(); }
int CannotPromote(DataKey) { return 0; }

const KeboSources kInstallation = {dbVirtualName, dbKeyToStrings, dbCfgPath, HomeDirectory,
                                   CannotPromote};

const KeboSources* current_sources = &kInstallation;

}  // namespace

const KeboSources& CurrentKeboSources() { return *current_sources; }

void SetKeboSources(const KeboSources* sources) {
  current_sources = sources != nullptr ? sources : &kInstallation;
}
