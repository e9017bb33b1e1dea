// Archives that runs share with each other, with other users and with whatever lies in them,
// through the program: nothing found beside a file (a link or anything else at a lock file's
// name, a planted mark) makes a run write or remove what it did not make; runs of two users
// share fetched files; a fetch program ends with a run that is killed; a run ended by a
// termination signal releases its fetched files as at its end; a fetch that fails part way,
// or whose run is killed while it writes, leaves no part of a file that a later run would use;
// and a killed run's mark (empty, or beside a copy restored by hand) is settled by the next run
// without losing that copy.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/product.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

const char kTable[] = "ABC20040050300E_FLUS01.CSV";
const char kLabel[] = "ABC20040050300E_FLUS01.LBL";
const uid_t kOtherUser = 65534;  // nobody

JobFileDesc JobUntil(const std::string &stopText, long stopSeconds) {
  return Job("ABC", "2004005 03 00 00", 3 * 3600, stopText, stopSeconds, {JobSensorItem(0)});
}

// An installation with the source's files off line (in the fetch program's store) or on line.
void WriteSource(Installation &installation, bool offline, int records = 3, long spacing = 60000) {
  Source source = RegularSource(SourceOptions{}, records, Msec(3, 0), spacing);
  source.offline = offline;
  installation.Write(source);
}

// The product in dir: the table and the label with its creation time masked.
std::string ProductIn(const fs::path &dir) {
  return FileText(dir / kTable) + MaskCreationTime(FileText(dir / kLabel));
}

// Whether path has content.
bool HasContent(const fs::path &path) {
  std::error_code gone;
  return fs::file_size(path, gone) > 0 && !gone;
}

// Waits up to a minute for a name in dir that holds part and, when nonEmpty, has content; false
// when the process pid ended first.
bool WaitForName(const fs::path &dir, const std::string &part, bool nonEmpty, pid_t pid) {
  return process_test::WaitUntil(
      [&] {
        for (const auto &entry : fs::directory_iterator(dir))
          if (entry.path().filename().string().find(part) != std::string::npos &&
              (!nonEmpty || HasContent(entry.path())))
            return true;
        return false;
      },
      pid);
}

TEST(SharedArchive, ALinkAtALockFilesNameIsLeftAloneWithTheFileBesideIt) {
  for (bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "the file off line" : "the file on line");
    Installation installation;
    WriteSource(installation, offline);
    const fs::path victim = installation.root() / "victim";
    std::ofstream(victim) << "precious\n";
    const fs::path lock = installation.Archive() / ".ABC20040050000H.lock";
    fs::create_symlink(victim, lock);
    const std::set<std::string> before = NamesIn(installation.Archive());

    const RunResult run = installation.Convert("link.Z2P", ShortJob());
    EXPECT_NE(run.err.find(lock.string() + " is not a lock file this run can share"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(FileText(victim), "precious\n");
    EXPECT_TRUE(fs::is_symlink(lock));
    EXPECT_EQ(NamesIn(installation.Archive()), before);
    // Off line the header is not fetched beside the link, and the run fails; on line it is read.
    if (offline) {
      EXPECT_NE(run.status, 0) << run.out;
      EXPECT_FALSE(fs::exists(installation.Work() / kTable));
    } else {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_TRUE(fs::exists(installation.Work() / kTable));
    }
  }
}

TEST(SharedArchive, PlantedMarksNeverRemoveFilesOnLine) {
  Installation installation;
  WriteSource(installation, false);
  // A lock file as an earlier version marked it, and marks that name no file there.
  std::ofstream(installation.Archive() / ".ABC20040050000H.lock") << "fetched\n";
  std::ofstream(installation.Archive() / ".ABC20040050000D.fetched") << "fetched\n";
  std::ofstream(installation.Archive() / ".ABC20040050000H.fetched") << "fetched 1 2 3 4\n";
  const std::set<std::string> before = NamesIn(installation.Archive());
  for (int run = 0; run < 2; ++run) {
    const RunResult result = installation.Convert("planted.Z2P", ShortJob());
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(NamesIn(installation.Archive()), before);
  }
}

// Runs the program file program (a copy the other user may run) as another user (nobody, in the
// group group only) with umask 022: a child process that gives up root and runs it; its exit
// status is the run's (200 when root could not be given up).
pid_t StartAsOtherUser(const fs::path &program, const fs::path &work, const fs::path &scratch,
                       const std::vector<std::string> &arguments, const RunEnvironment &env,
                       gid_t group = kOtherUser) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    umask(022);
    if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(kOtherUser) != 0) _exit(200);
    _exit(RunProgramFile(program, work, scratch, arguments, env).status & 0xff);
  }
  return pid;
}

RunResult FinishAsOtherUser(pid_t pid, const fs::path &scratch) {
  RunResult run;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = FileText(scratch / "run.out");
  run.err = FileText(scratch / "run.err");
  return run;
}

// Opens the installation (its source written) to the other user: its root may be passed, its
// temporary directory written by all, and its archive takes mode (and group archiveGroup). The
// build tree may lie where the other user cannot reach it: answers the copy of the program that
// user runs (RunProgramFile).
fs::path OpenToOtherUser(const Installation &installation, mode_t mode, gid_t archiveGroup = 0) {
  fs::permissions(installation.root(), fs::perms(0755));
  fs::permissions(installation.Temp(), fs::perms(01777));
  const fs::path program = installation.CopyProgramsForAnyUser();
  EXPECT_EQ(chown(installation.Archive().c_str(), 0, archiveGroup), 0);
  EXPECT_EQ(chmod(installation.Archive().c_str(), mode), 0);
  return program;
}

// Makes dir and its scratch directory, which any user may write, with the short job's file
// named job in dir.
void WriteRunDirectory(const fs::path &dir, const std::string &job) {
  fs::create_directories(dir / "scratch");
  fs::permissions(dir, fs::perms(0777));
  fs::permissions(dir / "scratch", fs::perms(0777));
  WriteJobFile(dir / job, ShortJob());
}

// Two users convert the same off-line files at once in an archive both may write, each with the
// usual umask 022: every run succeeds with the product of a run alone, and the archive is empty
// once they end. In a sticky archive a user may remove only the files that user fetched: what
// the other user's run fetched and this user's run used last stays until a run of its owner
// uses it again.
TEST(SharedArchive, RunsOfTwoUsersShareTheFilesTheyFetch) {
  if (geteuid() != 0) GTEST_SKIP() << "running as a second user needs root";
  const mode_t previousMask = umask(022);
  for (mode_t mode : {0777, 01777}) {
    SCOPED_TRACE(mode);
    Installation installation;
    WriteSource(installation, true, 30);
    const fs::path program = OpenToOtherUser(installation, mode);
    const RunResult alone = installation.Convert("two.Z2P", ShortJob());
    ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
    const std::string product = ProductIn(installation.Work());
    ASSERT_TRUE(fs::is_empty(installation.Archive()));

    const RunEnvironment env =
        installation.Environment({{"GULVANE_DELAY", "0.2"}, {"STANDIN_LOG", ""}});
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      std::vector<fs::path> dirs;
      for (const char *user : {"root", "other"}) {
        const fs::path dir = installation.root() / (std::string(user) + std::to_string(round));
        WriteRunDirectory(dir, "two.Z2P");
        dirs.push_back(dir);
      }
      const pid_t root = StartProgram(dirs[0], dirs[0] / "scratch", {"-FName", "two"}, env);
      const pid_t other =
          StartAsOtherUser(program, dirs[1], dirs[1] / "scratch", {"-FName", "two"}, env);
      const RunResult rootRun = FinishProgram(root, dirs[0] / "scratch");
      const RunResult otherRun = FinishAsOtherUser(other, dirs[1] / "scratch");
      EXPECT_EQ(rootRun.status, 0) << rootRun.out << rootRun.err;
      EXPECT_EQ(otherRun.status, 0) << otherRun.out << otherRun.err;
      EXPECT_EQ(ProductIn(dirs[0]), product);
      EXPECT_EQ(ProductIn(dirs[1]), product);
      if (mode == 0777) {
        EXPECT_TRUE(NamesIn(installation.Archive()).empty());
      }
    }
    const RunResult last = installation.Convert("two.Z2P", ShortJob());
    EXPECT_EQ(last.status, 0) << last.out << last.err;
    EXPECT_TRUE(NamesIn(installation.Archive()).empty());
  }
  umask(previousMask);
}

// In a sticky archive (1777) a user's run may neither replace nor move aside another user's
// files. Another user's run, killed while it fetched the header, left its "fetching" mark and the
// file that came after it, which a run must fetch anew: a run of this user cannot, and fails with
// the fetch program's message, leaving the other user's files as they were. Without the sticky bit
// (an archive all may write, or one shared by a group with the setgid bit) the same run moves them
// aside, fetches the header anew and leaves the archive empty.
TEST(SharedArchive, AnotherUsersUnfinishedFetchInAStickyArchive) {
  if (geteuid() != 0) GTEST_SKIP() << "running as a second user needs root";
  const uid_t kFirstUser = kOtherUser - 1;
  const gid_t kArchiveGroup = kFirstUser;
  const mode_t previousMask = umask(022);
  for (mode_t mode : {01777, 0777, 02775}) {
    SCOPED_TRACE(mode);
    Installation installation;
    WriteSource(installation, true, 30);
    const bool groupShared = mode == 02775;
    const fs::path program = OpenToOtherUser(installation, mode, groupShared ? kArchiveGroup : 0);
    const fs::path header = installation.Archive() / "ABC20040050000H";
    const fs::path mark = installation.Archive() / ".ABC20040050000H.fetched";
    std::ofstream(mark) << "fetching\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::copy_file(installation.Store() / header.filename(), header);
    for (const fs::path &left : {header, mark})
      ASSERT_EQ(chown(left.c_str(), kFirstUser, kFirstUser), 0);
    struct stat headerBefore, markBefore;
    ASSERT_EQ(stat(header.c_str(), &headerBefore), 0);
    ASSERT_EQ(stat(mark.c_str(), &markBefore), 0);
    const fs::path dir = installation.root() / "other";
    WriteRunDirectory(dir, "left.Z2P");

    const RunResult run =
        FinishAsOtherUser(StartAsOtherUser(program, dir, dir / "scratch", {"-FName", "left"},
                                           installation.Environment({{"STANDIN_LOG", ""}}),
                                           groupShared ? kArchiveGroup : kOtherUser),
                          dir / "scratch");
    if (mode != 01777) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
      continue;
    }
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(
        run.err.find("Gulvane: cannot write " + header.string() + ": " + std::strerror(EPERM)),
        std::string::npos)
        << run.err;
    struct stat headerAfter, markAfter;
    ASSERT_EQ(stat(header.c_str(), &headerAfter), 0);
    ASSERT_EQ(stat(mark.c_str(), &markAfter), 0);
    EXPECT_EQ(headerAfter.st_ino, headerBefore.st_ino);
    EXPECT_EQ(markAfter.st_ino, markBefore.st_ino);
    EXPECT_EQ(FileText(mark), "fetching\n");
    EXPECT_EQ(FileText(header), FileText(installation.Store() / header.filename()));
  }
  umask(previousMask);
}

// In a sticky archive another user's run, killed before its fetch program wrote anything, left
// only its "fetching" mark of the header. A run of this user fetches the header and converts,
// but cannot replace that mark: standard error says so, naming the mark, whose it is, why it
// stays and what an administrator does; the mark stays as it was.
TEST(SharedArchive, AnotherUsersStaleMarkInAStickyArchiveIsNamedWithItsRemedy) {
  if (geteuid() != 0) GTEST_SKIP() << "running as a second user needs root";
  const uid_t kFirstUser = kOtherUser - 1;
  const mode_t previousMask = umask(022);
  Installation installation;
  WriteSource(installation, true, 30);
  const fs::path program = OpenToOtherUser(installation, 01777);
  const fs::path header = installation.Archive() / "ABC20040050000H";
  const fs::path mark = installation.Archive() / ".ABC20040050000H.fetched";
  std::ofstream(mark) << "fetching\n";
  ASSERT_EQ(chown(mark.c_str(), kFirstUser, kFirstUser), 0);
  const fs::path dir = installation.root() / "other";
  WriteRunDirectory(dir, "stale.Z2P");

  const RunResult run =
      FinishAsOtherUser(StartAsOtherUser(program, dir, dir / "scratch", {"-FName", "stale"},
                                         installation.Environment({{"STANDIN_LOG", ""}})),
                        dir / "scratch");
  umask(previousMask);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(dir / kTable));
  const std::string owner = "user " + std::to_string(kFirstUser);
  EXPECT_NE(run.err.find("Promote: " + header.string() + " cannot be marked as fetched by a run: " +
                         mark.string() + ", the mark of a fetch by " + owner +
                         " that never ended, is in the way and cannot be replaced (the directory "
                         "is sticky: only " +
                         owner +
                         " or an administrator may remove it); an administrator removes "
                         "it once no run of " +
                         owner + " fetches the file"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(FileText(mark), "fetching\n");
  struct stat markAfter;
  ASSERT_EQ(stat(mark.c_str(), &markAfter), 0);
  EXPECT_EQ(markAfter.st_uid, kFirstUser);
}

// A run ended while its fetch program runs (slowed down to a second a file): killed, or ended by
// a termination signal. The fetch program gets SIGTERM and removes its private copy, so neither
// the file nor a part of it ever lands in the archive; a run ended by a signal returns only once
// its fetch program has ended. A later run fetches the file again and leaves nothing behind.
TEST(SharedArchive, AFetchProgramEndsWithItsRun) {
  for (int signal : {SIGKILL, SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    Installation installation;
    WriteSource(installation, true);
    WriteJobFile(installation.Work() / "slow.Z2P", ShortJob());
    const pid_t pid = installation.StartProgram({"-FName", "slow"}, {{"GULVANE_DELAY", "1"}});
    const pid_t fetch = installation.WaitForPartialCopy(pid);
    ASSERT_NE(fetch, 0);
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    if (signal != SIGKILL) {
      EXPECT_EQ(kill(fetch, 0), -1) << "the fetch program outlived its run";
    }
    ASSERT_TRUE(WaitUntilGone(fetch));
    // A killed run leaves at most its empty lock file and the mark that its fetch began, which
    // the next run settles; a signalled run nothing.
    for (const std::string &name : NamesIn(installation.Archive())) {
      const std::string text = FileText(installation.Archive() / name);
      const bool leftByKilledRun =
          signal == SIGKILL &&
          ((name.find(".lock") != std::string::npos && text.empty()) ||
           (name.find(".fetched") != std::string::npos && text == "fetching\n"));
      EXPECT_TRUE(leftByKilledRun) << name << ": " << text;
    }

    const RunResult later = installation.RunProgram({"-FName", "slow"});
    EXPECT_EQ(later.status, 0) << later.out << later.err;
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
  }
}

// A run ended by a termination signal while it converts: the files it fetched, their marks and
// lock files are gone, as at its end.
TEST(SharedArchive, ATerminationSignalReleasesTheFetchedFiles) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Installation installation;
    WriteSource(installation, true, 20000, 1000);
    WriteJobFile(installation.Work() / "long.Z2P", JobUntil("2004005 23 00 00", 23 * 3600));
    const pid_t pid = installation.StartProgram({"-FName", "long"});
    ASSERT_TRUE(WaitForName(installation.Work(), ".CSV.", true, pid));
    ASSERT_FALSE(NamesIn(installation.Archive()).empty());
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
  }
}

// The product of a run alone over the installation's files, which leaves the archive as it was;
// the product files are then removed.
std::string ProductAlone(const Installation &installation) {
  const RunResult alone = installation.Convert("alone.Z2P", ShortJob());
  EXPECT_EQ(alone.status, 0) << alone.out << alone.err;
  const std::string product = ProductIn(installation.Work());
  fs::remove(installation.Work() / kTable);
  fs::remove(installation.Work() / kLabel);
  return product;
}

// The number of fetches of the header by the runs so far.
size_t HeaderFetches(const Installation &installation) {
  size_t fetches = 0;
  for (const std::vector<std::string> &record : installation.LogRecords())
    if (record.at(0) == "Gulvane" && record.at(2) == "H") ++fetches;
  return fetches;
}

// A fetch program that writes half a file straight into the archive and fails: the run fails
// saying so and leaves the archive as it was; the next run fetches the whole file and converts
// the whole product.
TEST(SharedArchive, AFetchThatFailsPartWayLeavesTheArchiveAsItWas) {
  Installation installation;
  WriteSource(installation, true, 30);
  const std::string product = ProductAlone(installation);
  ASSERT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});

  const RunResult failed =
      installation.Convert("part.Z2P", ShortJob(), {{"GULVANE_HALF_FAIL_SERVERS", "alpha"}});
  EXPECT_NE(failed.status, 0);
  EXPECT_NE((failed.out + failed.err).find("Error encountered in the promotion of data"),
            std::string::npos)
      << failed.out << failed.err;
  EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});

  const RunResult next = installation.Convert("part.Z2P", ShortJob());
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(ProductIn(installation.Work()), product);
  EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
}

// A run ended while its fetch program writes the header straight into the archive, slowly.
// Killed, it leaves the half file: the next run takes it for what it is and fetches the header
// again. Ended by a termination signal, it removes the half file itself. Either way the next run
// converts the whole product and leaves the archive as it was.
TEST(SharedArchive, AHalfFileOfAnEndedRunsFetchIsNeverUsed) {
  for (int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    Installation installation;
    WriteSource(installation, true, 30);
    const std::string product = ProductAlone(installation);
    const fs::path header = installation.Archive() / "ABC20040050000H";
    WriteJobFile(installation.Work() / "slow.Z2P", ShortJob());
    const pid_t pid = installation.StartProgram(
        {"-FName", "slow"}, {{"GULVANE_STRAIGHT", "1"}, {"GULVANE_DELAY", "5"}});
    ASSERT_TRUE(process_test::WaitUntil([&] { return HasContent(header); }, pid));
    kill(pid, signal);
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    if (signal == SIGKILL) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      ASSERT_LT(fs::file_size(header), FileText(installation.Store() / header.filename()).size());
    } else {
      EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
    }
    const size_t fetches = HeaderFetches(installation);

    const RunResult next = installation.RunProgram({"-FName", "slow"});
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(ProductIn(installation.Work()), product);
    EXPECT_EQ(HeaderFetches(installation), fetches + 1);
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
  }
}

// Beside the "fetching" mark that a killed run left: a file on line before the mark stays,
// although its mode changed since (a change that moves its change time), and the stale mark goes;
// a file put there by hand after the mark is taken for the unfinished fetch's, fetched anew and
// removed with the run's other fetched files.
TEST(SharedArchive, AFileOlderThanAStaleFetchingMarkStays) {
  for (bool older : {true, false}) {
    SCOPED_TRACE(older ? "on line before the mark" : "put there after the mark");
    Installation installation;
    WriteSource(installation, !older);
    const fs::path header = installation.Archive() / "ABC20040050000H";
    const std::set<std::string> before = NamesIn(installation.Archive());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(installation.Archive() / ".ABC20040050000H.fetched") << "fetching\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (older) {
      fs::permissions(header, fs::perms(0600));
      fs::permissions(header, fs::perms(0644));
    } else {
      fs::copy_file(installation.Store() / header.filename(), header);
    }

    const RunResult run = installation.Convert("stale.Z2P", ShortJob());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(NamesIn(installation.Archive()), before);
    EXPECT_EQ(HeaderFetches(installation), older ? 0u : 1u);
  }
}

// An empty mark is what a run killed between making the mark and writing "fetching" in it leaves:
// the next run settles it as such a run's mark, with the file off line, or beside a half file
// that came after it (moved aside, then removed once the file is fetched anew). Either way the run
// converts the whole product and leaves the archive as it was.
TEST(SharedArchive, AnEmptyMarkIsADeadRunsMark) {
  for (bool halfFile : {false, true}) {
    SCOPED_TRACE(halfFile ? "beside a half file" : "the file off line");
    Installation installation;
    WriteSource(installation, true, 30);
    const std::string product = ProductAlone(installation);
    const fs::path header = installation.Archive() / "ABC20040050000H";
    std::ofstream(installation.Archive() / ".ABC20040050000H.fetched");
    if (halfFile) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::string whole = FileText(installation.Store() / header.filename());
      std::ofstream(header) << whole.substr(0, whole.size() / 2);
    }

    const RunResult run = installation.Convert("empty.Z2P", ShortJob());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("cannot be marked"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("is moved to") != std::string::npos, halfFile) << run.err;
    EXPECT_EQ(ProductIn(installation.Work()), product);
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
  }
}

// A copy restored by hand beside the "fetching" mark of a killed run is taken for that run's part
// and fetched anew, but never lost: it is moved aside with the mark, and when the new fetch fails
// both are put back as they were (the same files) and standard error says so. A fetch that then
// succeeds replaces it, and the run says so.
TEST(SharedArchive, ACopyRestoredBesideAStaleMarkSurvivesAFailedFetch) {
  Installation installation;
  // The header is the first file fetched: the descriptions are on line.
  Source source = RegularSource(SourceOptions{}, 30, Msec(3, 0), 60000);
  source.offlineFiles = {0};
  installation.Write(source);
  const std::string product = ProductAlone(installation);
  const std::set<std::string> onLine = NamesIn(installation.Archive());
  const fs::path header = installation.Archive() / "ABC20040050000H";
  const fs::path mark = installation.Archive() / ".ABC20040050000H.fetched";
  std::ofstream(mark) << "fetching\n";
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  fs::copy_file(installation.Store() / header.filename(), header);
  const std::string restored = FileText(header);
  struct stat copy, marked;
  ASSERT_EQ(stat(header.c_str(), &copy), 0);
  ASSERT_EQ(stat(mark.c_str(), &marked), 0);
  const std::set<std::string> before = NamesIn(installation.Archive());
  const std::string aside = ".ABC20040050000H.aside.";

  const RunResult failed =
      installation.Convert("restored.Z2P", ShortJob(), {{"GULVANE_FAIL_SERVERS", "alpha"}});
  EXPECT_EQ(failed.status, 255);
  EXPECT_NE(failed.err.find(header.string() +
                            " came after the mark of a fetch that never ended "
                            "and may be cut short: it is moved to " +
                            (installation.Archive() / aside).string()),
            std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find("Promote: the fetch of " + header.string() + " failed; " +
                            (installation.Archive() / aside).string()),
            std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find(" is put back in its place, with its mark\n"), std::string::npos)
      << failed.err;
  EXPECT_EQ(NamesIn(installation.Archive()), before);
  EXPECT_EQ(FileText(header), restored);
  EXPECT_EQ(FileText(mark), "fetching\n");
  struct stat back, markBack;
  ASSERT_EQ(stat(header.c_str(), &back), 0);
  ASSERT_EQ(stat(mark.c_str(), &markBack), 0);
  EXPECT_EQ(back.st_ino, copy.st_ino);
  EXPECT_EQ(markBack.st_ino, marked.st_ino);

  const RunResult fetched = installation.Convert("restored.Z2P", ShortJob());
  EXPECT_EQ(fetched.status, 0) << fetched.out << fetched.err;
  EXPECT_NE(fetched.err.find("Promote: " + header.string() + " is fetched anew; " +
                             (installation.Archive() / aside).string()),
            std::string::npos)
      << fetched.err;
  EXPECT_EQ(ProductIn(installation.Work()), product);
  EXPECT_EQ(NamesIn(installation.Archive()), onLine);
}

}  // namespace
}  // namespace e2e
