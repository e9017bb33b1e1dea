// The bound of a conversion's waits for catalogue locks (see lock_wait.h).
#include "catalogue/db/lock_wait.h"

#include <cctype>
#include <cstdio>

#include "catalogue/util/environment.h"

namespace {

const char kSetting[] = "ORMAK_CATALOGUE_LOCK_WAIT";
const int kDefaultBoundSeconds = 300;

// Seconds waited since the last reset, summed over every wait of the conversion.
double waited = 0;
// Keeps the message about a spent bound to the first give-up after a reset.
bool reportedSpent = false;
bool statementGaveUp = false;
int givenUpCount = 0;
// The lock named by the last give-up; a reset keeps it.
std::string givenUpLock;

// The seconds of text: only digits, with no sign, blank, point, exponent or base prefix, and
// at most kMostCatalogueLockWaitSeconds. False for anything else.
bool WholeSeconds(const char *text, int *seconds) {
  long value = 0;
  for (const char *c = text; *c; ++c) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    value = value * 10 + (*c - '0');
    // Checking after each digit keeps value from overflowing: "86401" fails on its last digit and
    // a long run of digits fails within six.
    if (value > kMostCatalogueLockWaitSeconds) return false;
  }
  *seconds = static_cast<int>(value);
  // Empty text writes 0 to *seconds but answers false, so callers treat it as not set.
  return *text != '\0';
}

// text as a message may show it: non-printing characters become '?'.
std::string Printable(const char *text) {
  std::string shown(text);
  for (char &c : shown)
    if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
  return shown;
}

}  // namespace

std::string CatalogueLockWaitSettingProblem() {
  const char *text = GetEnv(kSetting);
  int seconds = 0;
  // Unset and empty settings count as no problem, since both leave the default in force.
  if (!text || !*text || WholeSeconds(text, &seconds)) return "";
  return std::string(kSetting) + " is \"" + Printable(text) +
         "\": it takes a whole number of seconds from 0 to " +
         std::to_string(kMostCatalogueLockWaitSeconds) +
         " (unset: " + std::to_string(kDefaultBoundSeconds) + ")";
}

int CatalogueLockWaitBound() {
  const char *text = GetEnv(kSetting);
  int seconds = kDefaultBoundSeconds;
  // A setting with a problem falls back silently to the default; CatalogueLockWaitSettingProblem
  // is what reports it.
  if (text && WholeSeconds(text, &seconds)) return seconds;
  return kDefaultBoundSeconds;
}

double CatalogueLockWaitLeft() {
  // The bound is read afresh each time; with 300 and 320.5 s waited, left is negative and answered
  // as 0.
  const double left = CatalogueLockWaitBound() - waited;
  return left > 0 ? left : 0;
}

void CatalogueLockWaitBegins(const std::string &what) {
  std::fprintf(stderr, "Catalogue: waiting for %s, which another process holds (%.0f s at most)\n",
               what.c_str(), CatalogueLockWaitLeft());
}

void CatalogueLockWaited(double seconds) {
  // Zero and negative durations are ignored, so waited never falls.
  if (seconds > 0) waited += seconds;
}

void CatalogueLockWaitGivesUp(const std::string &what) {
  statementGaveUp = true;
  ++givenUpCount;
  givenUpLock = what;
  if (reportedSpent) return;
  reportedSpent = true;
  std::fprintf(stderr,
               "Catalogue: %s is still held, and the run has waited %d s for catalogue locks "
               "(ORMAK_CATALOGUE_LOCK_WAIT): giving up\n",
               what.c_str(), CatalogueLockWaitBound());
}

void CatalogueStatementBegins() { statementGaveUp = false; }

bool CatalogueLockGivenUp() { return statementGaveUp; }

int CatalogueLocksGivenUp() { return givenUpCount; }

const char *CatalogueLockGivenUpText() {
  // The pointer stays valid only until the next call rebuilds the text.
  static std::string text;
  text = "ERROR - " + givenUpLock + " is held by another process, and the " +
         std::to_string(CatalogueLockWaitBound()) +
         " s a conversion may wait for catalogue locks (ORMAK_CATALOGUE_LOCK_WAIT) are spent!";
  return text.c_str();
}

void CatalogueLockWaitReset() {
  waited = 0;
  reportedSpent = false;
  statementGaveUp = false;
  givenUpCount = 0;
}
