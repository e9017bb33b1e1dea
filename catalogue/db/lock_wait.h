// Waiting for locks of the catalogue that another process holds: the SQLite catalogue file's
// lock (another run's mirror writing, or any program's open transaction), the MySQL
// catalogue's named lock of the mirror's writers, and the table, metadata and row locks of the
// MySQL servers, local and remote (catalogue/db/mysql_lock_wait.h). All the waits of one conversion
// share one bound (of a batch run from its start; of a conversion the window starts, from that
// start), the setting ORMAK_CATALOGUE_LOCK_WAIT (whole seconds from 0 to
// kMostCatalogueLockWaitSeconds, through GetEnv: the environment, then ormak.cfg; unset or
// empty, 300), which the catalogue's start-up checks. A wait says on standard error what it
// waits for when it begins; once the bound is spent, waits end at once, the first of them in a
// conversion says so, and the statement that waited fails with the catalogue's error; the
// catalogue then knows that its last statement gave up a lock, until the next one begins.
#pragma once

#include <string>

// The largest bound the setting may give: a day.
constexpr int kMostCatalogueLockWaitSeconds = 86400;

// The setting's problem, or "" when it is unset, empty or a whole number of seconds from 0 to
// kMostCatalogueLockWaitSeconds. The problem names the setting, its value and what it takes.
std::string CatalogueLockWaitSettingProblem();
// The whole seconds of the bound (the default for a setting that has a problem).
int CatalogueLockWaitBound();
// The seconds the conversion may still wait (0 when the bound is spent).
double CatalogueLockWaitLeft();
// A wait for what (the lock and whose, as the message names it) begins: reported on standard
// error.
void CatalogueLockWaitBegins(const std::string &what);
// seconds more were spent waiting.
void CatalogueLockWaited(double seconds);
// A wait for what ends because the bound is spent: the statement gives up what, which is
// reported on standard error the first time in a conversion.
void CatalogueLockWaitGivesUp(const std::string &what);
// A catalogue statement begins: it has given up no lock yet.
void CatalogueStatementBegins();
// Whether the last catalogue statement gave up a lock.
bool CatalogueLockGivenUp();
// How many statements of the conversion gave up a lock: a step that compares the count before
// and after it knows whether a lock was given up meanwhile.
int CatalogueLocksGivenUp();
// The text of the failure to get the lock given up last: the lock, and the bound spent.
const char *CatalogueLockGivenUpText();
// The window starts or ends a conversion: the time waited, the report of the bound spent and the
// mark of a lock given up are forgotten, so that the conversion (or the dialogs' look-ups after
// it) has the whole bound.
void CatalogueLockWaitReset();
