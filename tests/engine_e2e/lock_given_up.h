// What the end-to-end tests of catalogue lock waits check of a run: how long it lasted while
// another client held a lock, and how it ended when it gave the lock up.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "tests/engine_e2e/program_run.h"

namespace e2e {

// Waits until the program pid (a child of this process, left to be waited for) ends, or until
// limit seconds have passed since start: the seconds from start until then. A run held by a
// lock past the limit is then let go by the caller, so that it ends too.
double SecondsUntilEnd(pid_t pid, std::chrono::steady_clock::time_point start, int limit);

// Checks that run ended as a job that gave up lock (named as the messages name it) once the
// bound of boundSeconds was spent: exit status 255, standard output only the job's failure
// naming the lock ("<job>  DB_ERROR: ERROR - <lock> is held by another process, ..."), standard
// error saying once that it waited for the lock and once that it gave up.
void ExpectLockGivenUp(const RunResult &run, const std::string &job, const std::string &lock,
                       int boundSeconds);

}  // namespace e2e
