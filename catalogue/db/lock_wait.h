// Waiting for locks of the catalogue that another process holds: the SQLite catalogue file's
// lock (another run's mirror writing, or any program's open transaction) and the MySQL
// catalogue's named lock of the mirror's writers. All the waits of a run share one bound, the
// setting ORMAK_CATALOGUE_LOCK_WAIT (whole seconds, through GetEnv: the environment, then
// ormak.cfg; unset or not a whole number from 0 on, 300). A wait says on standard error what it
// waits for when it begins; once the bound is spent, waits end at once and the first of them
// says so, and the statement that waited fails with the catalogue's error.
#pragma once

#include <string>

// The whole seconds of the bound.
int CatalogueLockWaitBound();
// The seconds a run may still wait (0 when the bound is spent).
double CatalogueLockWaitLeft();
// A wait for what (the lock and whose, as the message names it) begins: reported on standard
// error.
void CatalogueLockWaitBegins(const std::string &what);
// seconds more were spent waiting.
void CatalogueLockWaited(double seconds);
// A wait for what ends because the bound is spent: reported on standard error, the first time.
void CatalogueLockWaitGivesUp(const std::string &what);
// Test hook: forgets the time waited and the report of the bound spent.
void CatalogueLockWaitReset();
