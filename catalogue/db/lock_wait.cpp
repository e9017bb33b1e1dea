// The bound of a run's waits for catalogue locks (see lock_wait.h).
#include "catalogue/db/lock_wait.h"

#include <cstdio>
#include <cstdlib>

#include "catalogue/util/environment.h"

namespace {

const int kDefaultBoundSeconds = 300;

double waited = 0;
bool reportedSpent = false;

}  // namespace

int CatalogueLockWaitBound() {
  const char *text = GetEnv("ORMAK_CATALOGUE_LOCK_WAIT");
  if (!text || !*text) return kDefaultBoundSeconds;
  char *end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  if (*end != '\0' || seconds < 0 || seconds > 86400 * 365) return kDefaultBoundSeconds;
  return static_cast<int>(seconds);
}

double CatalogueLockWaitLeft() {
  const double left = CatalogueLockWaitBound() - waited;
  return left > 0 ? left : 0;
}

void CatalogueLockWaitBegins(const std::string &what) {
  std::fprintf(stderr, "Catalogue: waiting for %s, which another process holds (%.0f s at most)\n",
               what.c_str(), CatalogueLockWaitLeft());
}

void CatalogueLockWaited(double seconds) {
  if (seconds > 0) waited += seconds;
}

void CatalogueLockWaitGivesUp(const std::string &what) {
  if (reportedSpent) return;
  reportedSpent = true;
  std::fprintf(stderr,
               "Catalogue: %s is still held, and the run has waited %d s for catalogue locks "
               "(ORMAK_CATALOGUE_LOCK_WAIT): giving up\n",
               what.c_str(), CatalogueLockWaitBound());
}

void CatalogueLockWaitReset() {
  waited = 0;
  reportedSpent = false;
}
