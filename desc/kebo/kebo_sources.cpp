// The installation's functions behind the KEBO file cache: the data catalogue's names and
// paths, the utility library's home directory and the promotion of an off-line KEBO file.
#include "desc/kebo/kebo_sources.h"

#include "catalogue/db/db.h"
#include "catalogue/promote/pro_api.h"
#include "catalogue/util/userinfo.h"

namespace {

const char *HomeDirectory() { return GetHomeDirectory(); }

const KeboSources kInstallation = {dbVirtualName, dbKeyToStrings, dbCfgPath, HomeDirectory,
                                   pro_PromoteKEBO};

const KeboSources *current_sources = &kInstallation;

}  // namespace

const KeboSources &CurrentKeboSources() { return *current_sources; }

void SetKeboSources(const KeboSources *sources) {
  current_sources = sources != nullptr ? sources : &kInstallation;
}
