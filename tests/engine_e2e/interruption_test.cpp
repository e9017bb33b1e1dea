// Conversions that do not finish, through the program: killed at any point, ended by a
// termination signal (also at the instant a temporary file appears), refused by their output
// directory or by what stands under the product's names. A product appears only whole, an older
// product of the same name stays until the new one replaces it, and a file left by a killed run
// (or planted under a run's names) never disturbs a later one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/traced_program.h"
#include "tools/fixtures/config_writer.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kTable[] = "ABC20040050300E_FLUS01.CSV";
const char kLabel[] = "ABC20040050300E_FLUS01.LBL";

// A product as the tests compare it: the table, and the label with its creation time masked.
struct Product {
  std::string table, label;
  bool operator==(const Product &other) const {
    return table == other.table && label == other.label;
  }
};

Product ProductIn(const Installation &installation) {
  return {installation.WorkFile(kTable), MaskCreationTime(installation.WorkFile(kLabel))};
}

// The job of the tests: one sensor from 03:00 to stopText.
JobFileDesc JobUntil(const std::string &stopText, long stopSeconds) {
  return Job("ABC", "2004005 03 00 00", 3 * 3600, stopText, stopSeconds,
             {JobSensorItem(0), JobSensorItem(1)});
}

// The names in the work directory that a person sees (not starting with ".").
std::set<std::string> VisibleNames(const Installation &installation) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(installation.Work())) {
    const std::string name = entry.path().filename();
    if (name[0] != '.') names.insert(name);
  }
  return names;
}

// The temporary files in the work directory.
std::set<std::string> PartialNames(const Installation &installation) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(installation.Work())) {
    const std::string name = entry.path().filename();
    if (name[0] == '.' && name.find(".partial.") != std::string::npos) names.insert(name);
  }
  return names;
}

// Waits until the run has begun its table (a temporary table with rows in it) or has ended:
// true when the table is being written.
bool WaitForTable(const Installation &installation, pid_t pid) {
  return process_test::WaitUntil(
      [&] {
        for (const std::string &name : PartialNames(installation))
          if (name.find(".CSV.") != std::string::npos) {
            std::error_code gone;
            if (fs::file_size(installation.Work() / name, gone) > 0 && !gone) return true;
          }
        return false;
      },
      pid, std::chrono::microseconds(200));
}

// An installation with a long range of records, an older product of the tests' name made by a
// short run, and the product of the long run (made once in a second installation of the same
// data, so the older product is the one in place).
class KilledRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    const Source source = RegularSource(SourceOptions{}, kRecords, Msec(3, 0), 1000);
    Installation clean;
    clean.Write(source);
    const auto begin = Clock::now();
    const RunResult whole = clean.Convert("long.Z2P", Long());
    runTime_ = Clock::now() - begin;
    ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
    newer_ = ProductIn(clean);

    installation_.Write(source);
    const RunResult first =
        installation_.Convert("short.Z2P", JobUntil("2004005 03 00 10", 3 * 3600 + 10));
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    older_ = ProductIn(installation_);
    ASSERT_FALSE(older_ == newer_);
    WriteJobFile(installation_.Work() / "long.Z2P", Long());
  }
  static JobFileDesc Long() { return JobUntil("2004005 09 00 00", 9 * 3600); }
  pid_t StartLong() const { return installation_.StartProgram({"-FName", "long"}); }

  // What a person finds under the product's names is a whole product: the older one or the
  // new one, each label with its own table (or, for the instant between the two renames, no
  // label); the temporary files are the only other files.
  void ExpectAWholeProduct(const std::string &when) const {
    const std::set<std::string> expected = {"long.Z2P", "short.Z2P", kTable, kLabel};
    std::set<std::string> names = VisibleNames(installation_);
    const bool labelled = names.count(kLabel) != 0;
    names.insert(kLabel);
    EXPECT_EQ(names, expected) << when;
    const std::string table = installation_.WorkFile(kTable);
    EXPECT_TRUE(table == older_.table || table == newer_.table) << when;
    if (labelled) {
      const std::string label = MaskCreationTime(installation_.WorkFile(kLabel));
      EXPECT_EQ(label, table == older_.table ? older_.label : newer_.label) << when;
    }
  }

  static const int kRecords = 20000;
  Installation installation_;
  Product older_, newer_;
  Clock::duration runTime_{};
};

TEST_F(KilledRuns, LeaveAWholeProductAtEveryPointAndNeverDisturbALaterRun) {
  // Killed as soon as the table is being written, then at fractions of a whole run's time.
  {
    const pid_t pid = StartLong();
    ASSERT_TRUE(WaitForTable(installation_, pid));
    kill(pid, SIGKILL);
    installation_.FinishProgram(pid);
    ExpectAWholeProduct("killed while writing its table");
    EXPECT_TRUE(ProductIn(installation_) == older_);
  }
  for (int eighths = 1; eighths <= 9; ++eighths) {
    const pid_t pid = StartLong();
    std::this_thread::sleep_for(runTime_ * eighths / 8);
    kill(pid, SIGKILL);
    installation_.FinishProgram(pid);
    ExpectAWholeProduct("killed after " + std::to_string(eighths) + "/8 of a run");
  }
  EXPECT_FALSE(PartialNames(installation_).empty());  // what the killed runs left

  // A later run over the leftovers makes the whole product and leaves them alone.
  const std::set<std::string> leftovers = PartialNames(installation_);
  const RunResult run = installation_.RunProgram({"-FName", "long"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, std::string("The file ") + kTable + " has been generated.\n");
  EXPECT_TRUE(ProductIn(installation_) == newer_);
  EXPECT_EQ(PartialNames(installation_), leftovers);
}

// Interrupt, terminate and hang-up end the run as before, with its temporary files removed and
// the older product as it was.
TEST_F(KilledRuns, ATerminationSignalLeavesTheOlderProductAndNoTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t pid = StartLong();
    ASSERT_TRUE(WaitForTable(installation_, pid)) << signal;
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_TRUE(ProductIn(installation_) == older_) << signal;
    EXPECT_TRUE(PartialNames(installation_).empty()) << signal;
    ExpectAWholeProduct("signal " + std::to_string(signal));
  }
}

// Sends signal to the traced program pid (see FollowSystemCalls) as the system call that creates
// a file whose name holds part returns, before it runs another instruction of its own. True when
// the signal was sent; false when the program ended first.
bool SignalAsAFileAppears(pid_t pid, const std::string &part, int signal) {
  bool creating = false;
  return FollowSystemCalls(pid, [&](const __ptrace_syscall_info &call) {
    if (call.op == PTRACE_SYSCALL_INFO_ENTRY) {
      creating = call.entry.nr == SYS_openat && (call.entry.args[2] & O_CREAT) &&
                 TracedText(pid, call.entry.args[1]).find(part) != std::string::npos;
    } else if (call.op == PTRACE_SYSCALL_INFO_EXIT && creating && call.exit.rval >= 0) {
      kill(pid, signal);
      return true;
    }
    return false;
  });
}

// Every termination signal at the instant a temporary file appears, the table's or the label's
// (sent as the system call that creates it returns): the run ends by the signal and leaves
// nothing in the work directory. (SIGXFSZ does not end the program: a write past the file-size
// limit fails instead, see Failures.AProductFileThatCannotBeWrittenSaysWhyAndLeavesNoProduct.)
TEST(TemporaryFiles, ATerminationSignalAsOneAppearsLeavesNothing) {
  if (!CanTraceChildren()) GTEST_SKIP() << "this process may not trace its children";
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000));
  WriteJobFile(installation.Work() / "instant.Z2P", JobUntil("2004005 04 00 00", 4 * 3600));
  for (const char *part : {".CSV.partial.", ".LBL.partial."})
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
      const std::string what = std::string(part) + " with signal " + std::to_string(signal);
      const pid_t pid =
          StartProgram(installation.Work(), installation.root(), {"-FName", "instant"},
                       installation.Environment(), "", TracedFromExec);
      ASSERT_TRUE(SignalAsAFileAppears(pid, part, signal)) << what;
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid) << what;
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << what << " " << status;
      EXPECT_EQ(NamesIn(installation.Work()), std::set<std::string>{"instant.Z2P"}) << what;
      for (const std::string &name : PartialNames(installation))
        fs::remove(installation.Work() / name);  // so that the next case stands alone
    }
}

// Runs body in a child process that has given up the capabilities to override file permissions
// (a test run as root would otherwise write anywhere): its exit status, or -1 when the
// capabilities could not be given up.
int WithoutPermissionOverride(const std::function<int()> &body) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0) {
      for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(200);
      __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[2] = {};
      if (syscall(SYS_capget, &header, data) != 0) _exit(200);
      for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        for (auto *set : {&data[0].effective, &data[0].permitted, &data[0].inheritable})
          *set &= ~(1u << capability);
      if (syscall(SYS_capset, &header, data) != 0) _exit(200);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 200) return -1;
  return WEXITSTATUS(status);
}

// An output directory the program may not write to: the table cannot be created, the run ends
// with its message, and the directory is as it was.
TEST(OutputDirectory, WithoutWritePermissionTheRunFailsAndWritesNothing) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000));
  WriteJobFile(installation.Work() / "locked.Z2P", JobUntil("2004005 04 00 00", 4 * 3600));
  ASSERT_EQ(chmod(installation.Work().c_str(), 0500), 0);
  const int status = WithoutPermissionOverride([&] {
    return installation.RunProgram({"-FName", "locked"}).status;
  });
  chmod(installation.Work().c_str(), 0700);
  if (status == -1) GTEST_SKIP() << "the capabilities to override permissions cannot be dropped";
  EXPECT_EQ(status, 255);
  EXPECT_EQ(FileText(installation.root() / "run.out"),
            "locked.Z2P  Z2P_create_PDS_format_ZOLK_data_file (): Error opening PDS compliant CSV "
            "format file.\n\n");
  EXPECT_EQ(NamesIn(installation.Work()), std::set<std::string>{"locked.Z2P"});
}

// A directory, a FIFO or a socket under the table's or the label's name, an older file under
// the other name: the run fails with the message of the file it could not open, both stay as
// they were, and no temporary file is left.
TEST(ProductNames, SomethingOtherThanAFileThereRefusesTheProduct) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000));
  enum Kind { DIRECTORY, FIFO, SOCKET };
  const char kTableText[] =
      "names.Z2P  Z2P_create_PDS_format_ZOLK_data_file (): Error opening PDS compliant CSV "
      "format file.\n\n";
  const char kLabelText[] =
      "names.Z2P  Z2P_create_PDS_label_file (): Error opening PDS compliant LBL format file.\n\n";
  struct Case {
    const char *name, *other;
    Kind kind;
    const char *message;
  } cases[] = {{kLabel, kTable, DIRECTORY, kLabelText},
               {kLabel, kTable, FIFO, kLabelText},
               {kLabel, kTable, SOCKET, kLabelText},
               {kTable, kLabel, DIRECTORY, kTableText},
               {kTable, kLabel, FIFO, kTableText}};
  for (const Case &c : cases) {
    const std::string what = std::string(c.kind == DIRECTORY ? "a directory"
                                         : c.kind == FIFO    ? "a FIFO"
                                                             : "a socket") +
                             " at " + c.name;
    const fs::path thing = installation.Work() / c.name;
    int socketFd = -1;
    if (c.kind == FIFO) {
      ASSERT_EQ(mkfifo(thing.c_str(), 0644), 0);
    } else if (c.kind == SOCKET) {
      socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      ASSERT_LT(thing.string().size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, thing.c_str());
      ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else {
      fs::create_directory(thing);
      WriteTextFile(thing / "kept", "a user's file");
    }
    WriteTextFile(installation.Work() / c.other, "older file");
    const RunResult run = installation.Convert("names.Z2P", JobUntil("2004005 04 00 00", 4 * 3600));
    EXPECT_EQ(run.status, 255) << what << run.out << run.err;
    EXPECT_EQ(run.out, c.message) << what;
    EXPECT_EQ(NamesIn(installation.Work()), (std::set<std::string>{"names.Z2P", kTable, kLabel}))
        << what;
    const fs::file_status status = fs::symlink_status(thing);
    if (c.kind == FIFO) {
      EXPECT_TRUE(fs::is_fifo(status)) << what;
    } else if (c.kind == SOCKET) {
      EXPECT_TRUE(fs::is_socket(status)) << what;
      close(socketFd);
    } else {
      EXPECT_TRUE(fs::is_directory(status)) << what;
      EXPECT_EQ(FileText(thing / "kept"), "a user's file") << what;
    }
    EXPECT_EQ(installation.WorkFile(c.other), "older file") << what;
    fs::remove_all(thing);
    fs::remove(installation.Work() / c.other);
  }
}

// The older label is put aside under a name that nothing held: a file and a link found under
// the run's own aside names (left by an earlier run of the same process id, or planted) stay
// byte for byte, and the new product stands whole with nothing else left.
TEST(ProductNames, TheOlderLabelIsPutAsideOnlyUnderAFreeName) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000));
  const RunResult whole = installation.Convert("long.Z2P", JobUntil("2004005 04 00 00", 4 * 3600));
  ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
  const Product newer = ProductIn(installation);
  const RunResult older =
      installation.Convert("short.Z2P", JobUntil("2004005 03 00 30", 3 * 3600 + 30));
  ASSERT_EQ(older.status, 0) << older.out << older.err;
  ASSERT_FALSE(ProductIn(installation) == newer);
  WriteTextFile(installation.Work() / "target", "someone else's file");

  const std::string aside = std::string(".") + kLabel + ".replaced.";
  const fs::path work = installation.Work();
  const pid_t pid = StartProgram(work, installation.root(), {"-FName", "long"},
                                 installation.Environment(), "", [&] {
                                   const std::string held = aside + std::to_string(getpid());
                                   WriteTextFile(work / held, "held by another run");
                                   fs::create_symlink("target", work / (held + ".1"));
                                 });
  const RunResult run = installation.FinishProgram(pid);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string held = aside + std::to_string(pid);
  EXPECT_TRUE(ProductIn(installation) == newer);
  EXPECT_EQ(installation.WorkFile(held), "held by another run");
  EXPECT_EQ(fs::read_symlink(work / (held + ".1")), "target");
  EXPECT_EQ(installation.WorkFile("target"), "someone else's file");
  EXPECT_EQ(NamesIn(installation.Work()),
            (std::set<std::string>{"long.Z2P", "short.Z2P", kTable, kLabel, "target", held,
                                   held + ".1"}));
}

}  // namespace
}  // namespace e2e
