// Conversions one after another in one process, as the window makes them (the job's interactive
// flag set, so the promotion reports to the status display and starts it, which sets SIGPIPE to
// be ignored while the files the listing found on line are in use): a termination signal during
// a fetch of the second conversion still ends the fetch and releases its files, leaving the
// archive as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "engine/conversion.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "tests/engine_e2e/conversion_installation.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

// Exit statuses of the conversions' process when it was not ended by the signal.
enum { kNoJob = 10, kFirstFailed, kNoDisplay, kNotInterrupted };

// In a child process: two conversions of the job two.Z2P, the second fetching slowly; says on
// report when the first has ended. Answers why it ended when not by a signal.
int TwoConversions(const Installation &installation, int report) {
  for (const auto &[name, value] : installation.Environment()) {
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  if (chdir(installation.Work().c_str()) != 0) return kNoJob;
  std::signal(SIGPIPE, SIG_DFL);  // as in a process that has not started a display yet
  CfgInit();
  dbInitialize();
  ZOLKtoPDSdata job;
  if (job.Open("two.Z2P") != 1) return kNoJob;
  job.setInteractive(true);
  try {
    if (create_PDS_data(&job) != 1) return kFirstFailed;
  } catch (ZOLKtoPDSerror *error) {
    std::fputs(error->getErrorString(), stderr);
    delete error;
    return kFirstFailed;
  }
  struct sigaction pipe;
  if (sigaction(SIGPIPE, nullptr, &pipe) != 0 || pipe.sa_handler != SIG_IGN) return kNoDisplay;
  (void)!write(report, "1", 1);
  setenv("GULVANE_DELAY", "600", 1);
  try {
    create_PDS_data(&job);
  } catch (ZOLKtoPDSerror *error) {
    delete error;
  }
  return kNotInterrupted;
}

// Waits up to two minutes for a byte on fd: true when one came.
bool ByteCame(int fd) {
  pollfd ready = {fd, POLLIN, 0};
  char byte;
  return poll(&ready, 1, 120 * 1000) == 1 && read(fd, &byte, 1) == 1;
}

TEST(WindowConversions, TheSecondInterruptedWhileFetchingReleasesItsFiles) {
  Installation installation;
  // Two file pairs: the first on line (in use from the listing on), the second fetched.
  Source source = RegularSource(SourceOptions{}, 6, Msec(3, 0), 60000, 2);
  source.offlineFiles = {1};
  installation.Write(source);
  WriteJobFile(
      installation.Work() / "two.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  const std::set<std::string> archive = NamesIn(installation.Archive());

  int report = -1;
  const pid_t conversions = installation.StartInChild(
      [&](int reportEnd) { return TwoConversions(installation, reportEnd); }, &report);
  ASSERT_GE(conversions, 0);
  const bool firstEnded = ByteCame(report);
  close(report);
  const pid_t fetch = firstEnded ? installation.WaitForPartialCopy(conversions) : 0;
  kill(conversions, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(conversions, &status, 0), conversions);
  const std::string output = installation.Output();
  ASSERT_TRUE(firstEnded) << "exit status " << WEXITSTATUS(status) << "\n" << output;
  ASSERT_NE(fetch, 0) << output;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << output;
  EXPECT_EQ(kill(fetch, 0), -1) << "the fetch program outlived its run";
  EXPECT_EQ(NamesIn(installation.Archive()), archive);
}

}  // namespace
}  // namespace e2e
