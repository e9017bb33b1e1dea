// The installation's functions behind the KEBO file cache.
//
// The data catalogue and promotion are not part of this build yet: until they are, the
// installation answers that a key names no source and has no configured path, and that no
// file can be promoted.
#include "desc/kebo_sources.h"

#include "catalogue/util/userinfo.h"

namespace {

const char* NoVirtualName(DataKey) { return ""; }
int NoLevelNames(DataKey, char*, char*, char*, char*, char*) { return 0; }
const char* NoCfgPath(DataKey, const char*) { return nullptr; }
const char* HomeDirectory() { return GetHomeDirectory(); }
int CannotPromote(DataKey) { return 0; }

const KeboSources kInstallation = {NoVirtualName, NoLevelNames, NoCfgPath, HomeDirectory,
                                   CannotPromote};

const KeboSources* current_sources = &kInstallation;

}  // namespace

const KeboSources& CurrentKeboSources() { return *current_sources; }

void SetKeboSources(const KeboSources* sources) {
  current_sources = sources != nullptr ? sources : &kInstallation;
}
