// Checks of runs that met a catalogue lock (see lock_given_up.h).
#include "tests/engine_e2e/lock_given_up.h"

#include <gtest/gtest.h>

#include "tests/support/processes.h"

namespace e2e {
namespace {

// Counts overlapping matches too, because each search resumes one character past the previous
// match: "aa" in "aaa" counts 2.
size_t Occurrences(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

double SecondsUntilEnd(pid_t pid, std::chrono::steady_clock::time_point start, int limit) {
  // The deadline is fixed once, before polling begins, so the 50 ms poll interval cannot move it.
  const auto end = start + std::chrono::seconds(limit);
  process_test::WaitUntil([&] { return std::chrono::steady_clock::now() > end; }, pid,
                          std::chrono::milliseconds(50));
  // The time is measured after the wait returns, so it can pass limit by up to about one poll
  // interval.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ExpectLockGivenUp(const RunResult &run, const std::string &job, const std::string &lock,
                       int boundSeconds) {
  // For boundSeconds 3 this gives "3 s", the form every checked message uses.
  const std::string bound = std::to_string(boundSeconds) + " s";
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  // An exact match, so any other line on standard output, or a missing trailing blank line, fails
  // the check.
  EXPECT_EQ(run.out, job + "  DB_ERROR: ERROR - " + lock + " is held by another process, and the " +
                         bound +
                         " a conversion may wait for catalogue locks (ORMAK_CATALOGUE_LOCK_WAIT) "
                         "are spent!.\n\n");
  // Exactly one waiting line, so a second wait or a repeated message fails.
  EXPECT_EQ(Occurrences(run.err, "Catalogue: waiting for " + lock +
                                     ", which another process holds (" + bound + " at most)\n"),
            1u)
      << run.err;
  EXPECT_EQ(Occurrences(run.err,
                        "Catalogue: " + lock + " is still held, and the run has waited " + bound +
                            " for catalogue locks (ORMAK_CATALOGUE_LOCK_WAIT): giving up\n"),
            1u)
      << run.err;
}

}  // namespace e2e
