// The status display link: starting the display through the port service on 127.0.0.1 port
// 11012, reusing a running display named by the port file, starting another once the display
// ended idle and removed its port file, refusing port files that name no port or are links,
// surviving a display that has gone, waiting a few seconds at most for a port service or a
// display that never answers or never reads, 22 seconds at most in all for listeners that take
// no connection or a display that reads slowly, all ten connection attempts at a port that
// refuses, and keeping the termination handler of later fetches.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <filesystem>
#include <poll.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "catalogue/promote/promote.h"
#include "catalogue/promote/termination.h"
#include "catalogue/util/textutil.h"
#include "tests/catalogue/promote/harness.h"
#include "tests/catalogue/promote/installation.h"
#include "tests/support/processes.h"
#include "tools/standins/listener.h"

namespace fs = std::filesystem;
using namespace promotetest;

namespace {

const int kPortServicePort = 11012;

class StatusDisplay : public testing::Test {
 protected:
  void SetUp() override {
    Install();
    Reset();
    fs::remove(PortFile());
    pidFile_ = Root() + "/launched.pid";
    fs::remove(pidFile_);
    setenv("TAMSRY_PID_FILE", pidFile_.c_str(), 1);
    setenv("TAMSRY_IDLE_SECONDS", "20", 1);
  }
  void TearDown() override {
    // The display the library started keeps running by design; the test ends it.
    harness::EndProcessOfPidFile(pidFile_);
    fs::remove(PortFile());
  }

  // Starts the port service stand-in on its fixed port, waiting while another test program
  // holds the port.
  std::unique_ptr<harness::Child> StartPortService(const std::string &log) {
    std::string pidFile = Root() + "/ports.pid";
    setenv("PORT_SERVICE_PID_FILE", pidFile.c_str(), 1);
    setenv("PORT_SERVICE_LOG", log.c_str(), 1);
    for (int attempt = 0; attempt < 120; ++attempt) {
      fs::remove(pidFile);
      std::unique_ptr<harness::Child> service(new harness::Child(harness::kPortService));
      while (service->Running() && !harness::Exists(pidFile)) usleep(20000);
      if (harness::Exists(pidFile)) return service;
      usleep(500000);
    }
    return nullptr;
  }

  // A socket listening on the port service's fixed port, waiting while another test program
  // holds the port; -1 when it stayed busy.
  static int ListenOnTheServicesPort() {
    for (int attempt = 0; attempt < 120; ++attempt) {
      const int fd = ListenLoopback(kPortServicePort);
      if (fd >= 0) return fd;
      usleep(500000);
    }
    return -1;
  }

  std::string pidFile_;
};

// Starts job in a child process whose standard error goes to *err (the read end of a pipe): the
// child's process id. The child exits with 0 when job answered 1, else with 1.
pid_t StartJob(const std::function<int()> &job, int *err) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDERR_FILENO);
    const int result = job();
    std::fflush(nullptr);
    _exit(result == 1 ? 0 : 1);  // no exit handlers: they would remove the installation
  }
  close(pipeEnds[1]);
  *err = pipeEnds[0];
  return child;
}

// Runs job in a child process: it ends within a minute, job answers 1, and the child says
// message on standard error (what it says is given on a failure, with what). once (when given)
// is called when the message has been said.
void ExpectTheJobGoesOnSaying(const std::function<int()> &job, const std::string &message,
                              const std::string &what,
                              const std::function<void()> &once = nullptr) {
  int err = -1;
  const pid_t child = StartJob(job, &err);
  ASSERT_GT(child, 0);
  bool ended = false, said = false;
  const std::string text = process_test::ReadToEnd(err, &ended, [&](const std::string &part) {
    if (said || part.find(message) == std::string::npos) return;
    said = true;
    if (once) once();
  });
  close(err);
  int status = 0;
  ASSERT_TRUE(process_test::WaitForChildEnd(child, &status) && ended) << what << " holds the job";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << text;
  EXPECT_NE(std::string::npos, text.find(message)) << text;
}

// A guard against a job that hangs, far above the 22 seconds the display link may wait in all,
// even on a loaded machine (no measure of speed).
const int kHangGuardSeconds = 90;

// Runs job in a child process, which is killed unless it ends within kHangGuardSeconds: true
// when it ended so and job answered 1. *said is what it said on standard error.
bool JobEndsInTime(const std::function<int()> &job, std::string *said) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kHangGuardSeconds);
  const auto msLeft = [&until] {
    return std::max(0L, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              until - std::chrono::steady_clock::now())
                                              .count()));
  };
  int err = -1;
  const pid_t child = StartJob(job, &err);
  if (child < 0) return false;
  char buffer[4096];
  for (pollfd ready = {err, POLLIN, 0}; poll(&ready, 1, static_cast<int>(msLeft())) > 0;) {
    const ssize_t n = read(err, buffer, sizeof buffer);
    if (n <= 0) break;
    said->append(buffer, static_cast<size_t>(n));
  }
  close(err);
  int status = 0;
  return process_test::WaitForChildEnd(child, &status, std::chrono::milliseconds(msLeft())) &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A job that sends the display far more progress lines than the buffers of a connection on the
// loopback hold: 1.
int SendsFarMoreThanAConnectionHolds() {
  Promote job("ZOLKtoPDS", 1);
  job.SetXStatus(1);
  job.InitializeTamsry(1);
  const std::string line(64 * 1024, 'x');
  for (int i = 0; i < 2000; ++i) job.WritePipeMessage(line.c_str());
  job.CloseTamsry();
  return 1;
}

// A job that lists nothing and reports to the display.
int ReportEmptyJob() {
  Promote job("ZOLKtoPDS", 1);
  job.SetXStatus(1);
  return job.PromoteList();
}

TEST_F(StatusDisplay, StartsTheDisplayOnThePortTheServiceAnswersThenReusesIt) {
  std::string answers = Root() + "/answers.log";
  fs::remove(answers);
  std::unique_ptr<harness::Child> service = StartPortService(answers);
  ASSERT_TRUE(service) << "port " << kPortServicePort << " stayed busy";

  EXPECT_EQ(1, ReportEmptyJob());
  ASSERT_TRUE(harness::WaitForLine(DisplayLog(), "PercentSetup   0", 10));
  std::vector<std::string> ports = harness::ReadLines(answers);
  ASSERT_EQ(1u, ports.size());
  EXPECT_EQ(std::vector<std::string>{ports[0]}, harness::ReadLines(PortFile()));
  struct stat st;
  ASSERT_EQ(0, lstat(PortFile().c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(0600u, st.st_mode & 0777u);
  EXPECT_TRUE(harness::WaitForLine(pidFile_, "", 10));

  // The next job finds the running display through the port file and asks nobody.
  fs::remove(DisplayLog());
  EXPECT_EQ(1, ReportEmptyJob());
  EXPECT_TRUE(harness::WaitForLine(DisplayLog(), "PercentSetup   0", 10));
  EXPECT_EQ(1u, harness::ReadLines(answers).size());
}

TEST_F(StatusDisplay, WithoutThePortServiceTheDisplayTakesTheServicesPort) {
  // Nothing answers on the service's port: the display is started on that port itself.
  EXPECT_EQ(1, ReportEmptyJob());
  EXPECT_TRUE(harness::WaitForLine(DisplayLog(), "PercentSetup   0", 10));
  EXPECT_EQ(std::vector<std::string>{std::to_string(kPortServicePort)},
            harness::ReadLines(PortFile()));
}

TEST_F(StatusDisplay, ADisplayThatEndsIdleRemovesItsPortFileAndTheNextJobStartsAnother) {
  // Idle for longer than the pause before the job's first connection attempt.
  setenv("TAMSRY_IDLE_SECONDS", "4", 1);
  EXPECT_EQ(1, ReportEmptyJob());
  ASSERT_TRUE(harness::WaitForLine(DisplayLog(), "PercentSetup   0", 10));
  for (int wait = 0; wait < 200 && harness::Exists(PortFile()); ++wait) usleep(50000);
  EXPECT_FALSE(harness::Exists(PortFile()));

  // No port file: the next job starts a display afresh instead of calling the one that went.
  fs::remove(DisplayLog());
  EXPECT_EQ(1, ReportEmptyJob());
  EXPECT_TRUE(harness::WaitForLine(DisplayLog(), "PercentSetup   0", 10));
}

TEST_F(StatusDisplay, APortFileThatNamesNoPortIsNotUsed) {
  for (const char *text : {"", "\n", "abc\n", "0\n", "-5\n", "70000\n", "99999999999\n"}) {
    harness::WriteFile(PortFile(), text);
    Promote job("ZOLKtoPDS", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, job.StartTamsry()) << '"' << text << '"';
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("names no port")) << err;
    EXPECT_EQ(std::string::npos, err.find("Attempt")) << err;
  }
}

TEST_F(StatusDisplay, APortFileThatIsALinkIsNotFollowed) {
  std::string target = Root() + "/elsewhere";
  harness::WriteFile(target, "4242\n");
  fs::create_symlink(target, PortFile());
  Promote job("ZOLKtoPDS", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, job.StartTamsry());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<std::string>{"4242"}, harness::ReadLines(target));
  EXPECT_TRUE(fs::is_symlink(PortFile()));

  // Nor does a pipe in its place make the job wait.
  fs::remove(PortFile());
  ASSERT_EQ(0, mkfifo(PortFile().c_str(), 0600));
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, job.StartTamsry());
  testing::internal::GetCapturedStderr();
}

TEST_F(StatusDisplay, AMissingDisplayProgramIsReportedAndThePortFileRemoved) {
  std::string program = Root() + "/home/bin/Tamsry";
  fs::rename(program, program + ".away");
  Promote job("ZOLKtoPDS", 1);
  testing::internal::CaptureStderr();
  int socket = job.StartTamsry();
  std::string err = testing::internal::GetCapturedStderr();
  fs::rename(program + ".away", program);
  EXPECT_EQ(0, socket);
  EXPECT_NE(std::string::npos, err.find("ERROR - Couldn't execute Tamsry")) << err;
  EXPECT_NE(std::string::npos, err.find("TAMSRY: ")) << err;
  EXPECT_FALSE(harness::Exists(PortFile()));
}

TEST_F(StatusDisplay, ADisplayThatHasGoneDoesNotEndTheProcess) {
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_DFL);
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        harness::WriteFile(PortFile(), std::to_string(ntohs(addr.sin_port)) + "\n");
        Promote job("ZOLKtoPDS", 1);
        job.InitializeTamsry(3);
        close(accept(listener, nullptr, nullptr));
        for (int i = 0; i < 50; ++i) {
          job.WritePipeMessage("PercentDec\n");
          usleep(2000);
        }
        job.CloseTamsry();
        _exit(0);  // no exit handlers: they would remove the installation of the later tests
      },
      testing::ExitedWithCode(0), "");
}

// A port service that takes the connection and never answers (any local user may listen on its
// port): the job waits for it a few seconds, says so, and goes on as without a service.
TEST_F(StatusDisplay, APortServiceThatNeverAnswersHoldsTheJobAFewSecondsOnly) {
  const int silent = ListenOnTheServicesPort();
  ASSERT_GE(silent, 0) << "port " << kPortServicePort << " stayed busy";
  ExpectTheJobGoesOnSaying(ReportEmptyJob,
                           "The status display's port service on 127.0.0.1 port 11012 did not "
                           "answer within 3 seconds!\n",
                           "a port service that never answers");
  close(silent);
  EXPECT_EQ(std::vector<std::string>{std::to_string(kPortServicePort)},
            harness::ReadLines(PortFile()));
}

// A display that takes the connection and never reads: once the connection holds no more, the
// job waits a few seconds for a line, says so and sends no more lines, going on without it.
TEST_F(StatusDisplay, ADisplayThatNeverReadsIsLetGoOf) {
  const int deaf = ListenLoopback(0);
  ASSERT_GE(deaf, 0);
  harness::WriteFile(PortFile(), std::to_string(BoundPort(deaf)) + "\n");
  ExpectTheJobGoesOnSaying(
      SendsFarMoreThanAConnectionHolds,
      "The status display took no progress line within 3 seconds: no more are sent to it!\n",
      "a display that never reads");
  close(deaf);
}

// A display whose port takes no connection for now (its listener does not accept, and its
// queue is full): the job gives up each attempt to connect after a few seconds and tries again,
// connecting once the listener has taken what was queued.
TEST_F(StatusDisplay, AConnectionThatIsNotTakenIsGivenUpAfterAFewSeconds) {
  const int busy = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ASSERT_EQ(0, bind(busy, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
  ASSERT_EQ(0, listen(busy, 0));
  ASSERT_EQ(0, getsockname(busy, reinterpret_cast<sockaddr *>(&addr), &length));
  const int queued = socket(AF_INET, SOCK_STREAM, 0);  // fills the queue of one
  ASSERT_EQ(0, connect(queued, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
  harness::WriteFile(PortFile(), std::to_string(ntohs(addr.sin_port)) + "\n");
  ExpectTheJobGoesOnSaying(
      [] {
        Promote job("ZOLKtoPDS", 1);
        return job.StartTamsry() != 0 ? 1 : 0;
      },
      "Attempt 1 failed...\n", "a connection that is not taken",
      [busy] { close(accept(busy, nullptr, nullptr)); });
  close(queued);
  close(busy);
}

// Listeners that take no connection on the display's port or on the port service's (any local
// user may open one): the job tries to connect while time is left, then goes on without the
// display; the whole wait is the link's bound (ten attempts of 3 seconds with their pauses took
// 55 seconds).
TEST_F(StatusDisplay, AListenerThatTakesNoConnectionHoldsTheJobTheLinksBoundAtMost) {
  const std::string gaveUp =
      "The status display took no connection within 22 seconds: the promotion goes on without "
      "it!\n";
  const std::string serviceSilent =
      "The status display's port service on 127.0.0.1 port 11012 did not answer within 3 "
      "seconds!\n";
  const struct Case {
    const char *name;
    int port;
    bool portFileNamesIt;
  } cases[] = {{"on the display's port", 0, true},
               {"on the port service's port", kPortServicePort, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(PortFile());
    std::unique_ptr<FullListener> full(new FullListener(c.port));
    // The service's port may be held by another test program for a while.
    for (int attempt = 0; attempt < 120 && !full->Port(); ++attempt) {
      full.reset();
      usleep(500000);
      full.reset(new FullListener(c.port));
    }
    ASSERT_NE(0, full->Port()) << "port " << c.port << " stayed busy";
    if (c.portFileNamesIt) harness::WriteFile(PortFile(), std::to_string(full->Port()) + "\n");
    std::string said;
    EXPECT_TRUE(JobEndsInTime(ReportEmptyJob, &said)) << said;
    EXPECT_NE(std::string::npos, said.find("Attempt 1 failed...\n")) << said;
    EXPECT_NE(std::string::npos, said.find(gaveUp)) << said;
    EXPECT_EQ(!c.portFileNamesIt, said.find(serviceSilent) != std::string::npos) << said;
  }
}

// A display port that refuses at once (no display runs there; the port file was left by an
// earlier run): all ten attempts are made, with their pauses, within the link's bound.
TEST_F(StatusDisplay, ADisplayPortThatRefusesGetsAllTenAttempts) {
  const int reserved = socket(AF_INET, SOCK_STREAM, 0);  // bound, not listening: refuses
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(reserved, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
  harness::WriteFile(PortFile(), std::to_string(BoundPort(reserved)) + "\n");
  std::string said;
  EXPECT_TRUE(JobEndsInTime(ReportEmptyJob, &said)) << said;
  close(reserved);
  EXPECT_NE(std::string::npos, said.find("Attempt 10 failed...\n")) << said;
  EXPECT_EQ(std::string::npos, said.find("took no connection")) << said;
}

// A display that reads its lines slowly, so that each waits for room less than a step's bound:
// the waits for lines spend what the set-up left of the link's bound, and then the display is
// let go of; without that bound in all, every line held the job a while.
TEST_F(StatusDisplay, ADisplayThatReadsSlowlyIsLetGoOfOnceTheLinksWaitIsSpent) {
  const int slow = ListenLoopback(0);
  ASSERT_GE(slow, 0);
  harness::WriteFile(PortFile(), std::to_string(BoundPort(slow)) + "\n");
  std::atomic<bool> done(false);
  std::thread reader([slow, &done] {
    pollfd waiting = {slow, POLLIN, 0};
    while (!done && poll(&waiting, 1, 100) == 0) {
    }
    if (done) return;
    const int display = accept(slow, nullptr, nullptr);
    std::vector<char> buffer(1 << 20);
    while (!done) {  // a megabyte every half second
      usleep(500000);
      static_cast<void>(!recv(display, buffer.data(), buffer.size(), MSG_DONTWAIT));
    }
    close(display);
  });
  std::string said;
  EXPECT_TRUE(JobEndsInTime(SendsFarMoreThanAConnectionHolds, &said)) << said;
  done = true;
  reader.join();
  close(slow);
  EXPECT_NE(std::string::npos, said.find(": no more")) << said;
}

// The display starts while the termination handler is in place (a listed file on line is used):
// it ignores SIGPIPE from then on. A later fetch still has the handler: a termination signal
// ends the fetch command with its grace to clean up.
TEST_F(StatusDisplay, StartingTheDisplayKeepsTheTerminationHandlerOfLaterFetches) {
  const int kNotStarted = 90;
  const std::string dir = Root() + "/fetch";
  fs::remove_all(dir);
  fs::create_directories(dir);
  harness::WriteEndableScripts(dir);
  const std::string command = "sh " + ShellQuoted(dir + "/cleans.sh");
  std::fflush(nullptr);
  const pid_t run = fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    std::signal(SIGPIPE, SIG_DFL);  // as in a process that has not started a display yet
    {
      const PromoteTerminationWatch use;
      ReportEmptyJob();
    }
    struct sigaction pipe;
    if (sigaction(SIGPIPE, nullptr, &pipe) != 0 || pipe.sa_handler != SIG_IGN) _exit(kNotStarted);
    _exit(Promote::Process(command.c_str(), "sh", static_cast<const char *>(nullptr)));
  }
  const bool started = harness::WaitForPids(dir, 1).size() == 1;
  kill(run, SIGTERM);
  int status = 0;
  ASSERT_TRUE(process_test::WaitForChildEnd(run, &status)) << "the run hangs";
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kNotStarted) << "no display started";
  ASSERT_TRUE(started);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(harness::Exists(dir + "/cleaned"));
}

}  // namespace
