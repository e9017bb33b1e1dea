// Fetched files shared between jobs that run at once over one installation: a file fetched for
// one job stays on line while another uses it and goes with the last user; a fetch in progress
// is waited for, never repeated; files on line before any job are never removed; and a job
// killed while it uses a file leaves it to the next job that uses it. Nothing found in the
// archive is trusted: a foreign lock file leaves the file beside it alone, and only a mark that
// names the very file there leads to its removal. Each Promote object (and a forked child) holds
// its own locks, as a separate run does.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/promote/promote.h"
#include "catalogue/promote/shared_file.h"
#include "tests/catalogue/promote/harness.h"
#include "tests/catalogue/promote/installation.h"

namespace fs = std::filesystem;
using namespace promotetest;

namespace {

const int kEngineFlags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA | LIST_KEBO;

class InstallationOnce : public testing::Environment {
 public:
  void SetUp() override { Install(); }
};

testing::Environment *const installation = testing::AddGlobalTestEnvironment(new InstallationOnce);

class SharedFetching : public testing::Test {
 protected:
  void SetUp() override {
    Reset();
    abc_ = Key("INS", "ABC");
    WriteCatalogue(abc_, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0)),
                          Row("ABC", 2004, 5, 0, 2004, 6, 0, true)});
  }

  // The names in a directory, hidden ones too.
  static std::vector<std::string> Names(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string Header() { return Archive() + "/ABC20040050100H"; }
  static std::string Lock() { return Archive() + "/.ABC20040050100H.lock"; }
  static std::string Mark() { return Archive() + "/.ABC20040050100H.fetched"; }

  // The text of the mark a run writes for the file at path as it is now.
  static std::string MarkText(const std::string &path) {
    struct stat file;
    if (lstat(path.c_str(), &file) != 0) return "";
    char text[128];
    std::snprintf(text, sizeof text, "fetched %ju %ju %jd %ld\n",
                  static_cast<uintmax_t>(file.st_dev), static_cast<uintmax_t>(file.st_ino),
                  static_cast<intmax_t>(file.st_ctim.tv_sec), file.st_ctim.tv_nsec);
    return text;
  }

  // A job that fetches the header when it is off line, uses it and ends: PromoteList's answer
  // and what the job wrote on standard error.
  int FetchHeader(std::string *errors) {
    auto job = Job({abc_});
    testing::internal::CaptureStderr();
    job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000);
    testing::internal::CaptureStdout();
    const int fetched = job->PromoteList();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, job->DemoteAllData(0));
    *errors = testing::internal::GetCapturedStderr();
    return fetched;
  }

  DataKey abc_ = 0;
};

TEST_F(SharedFetching, AFileFetchedForOneJobStaysOnLineUntilTheLastJobUsingItEnds) {
  auto first = Job({abc_});
  ASSERT_EQ(4, first->BuildDBList(kEngineFlags, FILE_OFFLINE, 1000));
  testing::internal::CaptureStdout();
  ASSERT_EQ(1, first->PromoteList());
  testing::internal::GetCapturedStdout();
  const std::vector<std::string> fetched = Names(Archive());

  // The second job finds everything on line: nothing to fetch, but it uses the files.
  auto second = Job({abc_});
  EXPECT_EQ(0, second->BuildDBList(kEngineFlags, FILE_OFFLINE, 1000));
  EXPECT_EQ(1, first->DemoteAllData(0));
  EXPECT_EQ(Names(Archive()), fetched);
  EXPECT_TRUE(harness::Exists(KeboDir() + "/ABC.kebo.v2"));

  EXPECT_EQ(1, second->DemoteAllData(0));
  EXPECT_TRUE(fs::is_empty(Archive()));  // the files and their lock files
  EXPECT_TRUE(fs::is_empty(KeboDir()));
  EXPECT_EQ(4u, harness::ReadCalls(CallLog()).size());  // each file fetched once
}

TEST_F(SharedFetching, FilesOnLineBeforeAnyJobAreNeverRemoved) {
  harness::WriteFile(Header(), "on line\n");
  harness::WriteFile(KeboDir() + "/ABC.kebo.v2", "on line\n");
  auto first = Job({abc_});
  auto second = Job({abc_});
  ASSERT_EQ(2, first->BuildDBList(kEngineFlags, FILE_OFFLINE, 1000));  // description and data
  testing::internal::CaptureStdout();
  ASSERT_EQ(1, first->PromoteList());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(0, second->BuildDBList(kEngineFlags, FILE_OFFLINE, 1000));
  EXPECT_EQ(1, second->DemoteAllData(0));
  EXPECT_EQ(1, first->DemoteAllData(0));
  EXPECT_EQ(Names(Archive()), std::vector<std::string>{"ABC20040050100H"});
  EXPECT_EQ(Names(KeboDir()), std::vector<std::string>{"ABC.kebo.v2"});
}

TEST_F(SharedFetching, AFetchInProgressIsWaitedForAndAKilledUserLeavesTheFileToTheNextJob) {
  // Another run fetches the header: it holds the guard for a while, then uses the file.
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    SharedFile::Finding finding;
    std::unique_ptr<SharedFile> file = SharedFile::Guard(Header(), &finding);
    if (!file || write(pipeEnds[1], "g", 1) != 1) _exit(1);
    usleep(300 * 1000);
    harness::WriteFile(Header(), "fetched by the other run\n");
    if (!file->MarkFetched() || !file->Use() || write(pipeEnds[1], "u", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char signal = 0;
  ASSERT_EQ(1, read(pipeEnds[0], &signal, 1));
  ASSERT_EQ('g', signal);

  auto job = Job({abc_});
  ASSERT_EQ(1, job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
  EXPECT_EQ(1, job->PromoteList());
  ASSERT_EQ(1, read(pipeEnds[0], &signal, 1));
  EXPECT_EQ('u', signal);
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty());  // not fetched a second time
  EXPECT_EQ(1, job->DemoteAllData(0));
  EXPECT_TRUE(harness::Exists(Header()));  // the other run still uses it

  // Killed, the other run removes nothing; its use ends with it, and the next job that uses
  // the file removes it.
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  EXPECT_TRUE(harness::Exists(Header()));
  auto next = Job({abc_});
  EXPECT_EQ(0, next->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
  EXPECT_EQ(1, next->DemoteAllData(0));
  EXPECT_TRUE(fs::is_empty(Archive()));
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST_F(SharedFetching, AFileKeptOnLineIsNotMarkedAsFetched) {
  // The KEBO cache's fetch keeps its file; a job that later finds it removes nothing.
  auto keeping = Job({abc_});
  keeping->SetKeepFetched(true);
  ASSERT_EQ(1, keeping->BuildDBList(LIST_KEBO, FILE_OFFLINE, 1000));
  ASSERT_EQ(1, keeping->PromoteList());
  keeping.reset();
  auto job = Job({abc_});
  EXPECT_EQ(0, job->BuildDBList(LIST_KEBO, FILE_OFFLINE, 1000));
  EXPECT_EQ(1, job->DemoteAllData(0));
  EXPECT_EQ(Names(KeboDir()), std::vector<std::string>{"ABC.kebo.v2"});
}

TEST_F(SharedFetching, AnythingButALockFileOfARunIsLeftAloneWithTheFileBesideIt) {
  const std::string victim = Root() + "/victim";
  const std::string nowhere = Root() + "/nowhere";
  const struct {
    const char *what;
    std::function<int()> plant;
  } cases[] = {
      {"a link to a file", [&] { return symlink(victim.c_str(), Lock().c_str()); }},
      {"a link to nothing", [&] { return symlink(nowhere.c_str(), Lock().c_str()); }},
      {"another name of a file", [&] { return link(victim.c_str(), Lock().c_str()); }},
      {"a file with content", [&] { return harness::WriteFile(Lock(), "fetched\n"), 0; }},
      {"a directory", [&] { return mkdir(Lock().c_str(), 0755); }},
      {"a FIFO", [&] { return mkfifo(Lock().c_str(), 0644); }},
  };
  for (const auto &c : cases)
    for (bool onLine : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (onLine ? ", the file on line" : ", the file off line"));
      Reset();
      harness::WriteFile(victim, "precious\n");
      ASSERT_EQ(0, c.plant());
      struct stat planted;
      ASSERT_EQ(0, lstat(Lock().c_str(), &planted));
      if (onLine) harness::WriteFile(Header(), "on line\n");
      std::string errors;
      // Off line it is not fetched: fetched beside a foreign lock it could not be shared.
      EXPECT_EQ(onLine ? 1 : 0, FetchHeader(&errors));
      EXPECT_NE(std::string::npos, errors.find(Lock() + " is not a lock file this run can share"))
          << errors;
      EXPECT_TRUE(harness::ReadCalls(CallLog()).empty());
      EXPECT_EQ(onLine, harness::Exists(Header()));
      EXPECT_FALSE(harness::Exists(Mark()));
      struct stat after;
      ASSERT_EQ(0, lstat(Lock().c_str(), &after));
      EXPECT_TRUE(after.st_ino == planted.st_ino && after.st_mode == planted.st_mode &&
                  after.st_size == planted.st_size);
      EXPECT_EQ("precious\n", harness::ReadFile(victim));
      EXPECT_FALSE(harness::Exists(nowhere));
      fs::remove_all(Lock());
    }
}

// Beside a file on line: a mark that names it, a mark someone put there, or the mark of a fetch
// that began and never ended (its run killed). Only the file's own mark removes it; a file that
// came after the mark of an unfinished fetch is taken for a part of it and fetched anew; a file
// older than that mark stays, whatever became of its mode since, and the stale mark goes.
TEST_F(SharedFetching, OnlyAMarkNamingTheVeryFileOnLineByItsOwnerLeadsToItsRemoval) {
  // The mark of a fetch beginning that a killed run left, made clearly after what lies there and
  // before what comes next.
  const auto markFetching = [] {
    usleep(20000);
    harness::WriteFile(Mark(), "fetching\n");
    usleep(20000);
  };
  const struct {
    const char *what;
    std::function<void()> plant;
    bool removed;
    bool fetched;
    bool markGoes;
  } cases[] = {
      {"a mark that names no file", [] { harness::WriteFile(Mark(), "fetched\n"); }, false, false,
       false},
      {"the mark of a file restored since",
       [] {
         harness::WriteFile(Mark(), MarkText(Header()));
         fs::remove(Header());
         harness::WriteFile(Header(), "restored\n");
       },
       false, false, false},
      {"a link to the file's own mark",
       [] {
         harness::WriteFile(Root() + "/mark", MarkText(Header()));
         fs::create_symlink(Root() + "/mark", Mark());
       },
       false, false, false},
      {"the file's own mark made by another user",
       [] {
         harness::WriteFile(Mark(), MarkText(Header()));
         if (chown(Mark().c_str(), 65534, 65534) != 0) fs::remove(Mark());
       },
       false, false, false},
      {"a mark of a fetch beginning made beside the file on line", markFetching, false, false,
       true},
      {"a mark of a fetch beginning made beside the file on line, whose mode changed since",
       [&] {
         markFetching();
         chmod(Header().c_str(), 0600);
         chmod(Header().c_str(), 0644);
       },
       false, false, true},
      {"a mark of a fetch beginning, the file on line before moved away and back since",
       [&] {
         fs::rename(Header(), Root() + "/away");
         markFetching();
         fs::rename(Root() + "/away", Header());
       },
       false, false, true},
      // What a run killed while it used the file left: the next run using it removes it.
      {"the file's own mark", [] { harness::WriteFile(Mark(), MarkText(Header())); }, true, false,
       true},
      // What a run killed during its fetch left: the file it was writing, maybe cut short (or a
      // file put there by hand after the mark).
      {"the mark of a fetch that began before the file came",
       [&] {
         fs::remove(Header());
         markFetching();
         harness::WriteFile(Header(), "fetc");
       },
       true, true, true},
      {"the mark of a fetch that began writing into the file on line",
       [&] {
         markFetching();
         std::ofstream(Header(), std::ios::app) << "and a part";
       },
       true, true, true},
      // A run killed between making its mark and writing "fetching" in it.
      {"an empty mark made before the file came",
       [&] {
         fs::remove(Header());
         usleep(20000);
         harness::WriteFile(Mark(), "");
         usleep(20000);
         harness::WriteFile(Header(), "fetc");
       },
       true, true, true},
      {"an empty mark beside the file on line",
       [&] {
         markFetching();
         harness::WriteFile(Mark(), "");
       },
       false, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    harness::WriteFile(Header(), "on line\n");
    c.plant();
    auto job = Job({abc_});
    testing::internal::CaptureStderr();
    job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000);
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, job->PromoteList());
    testing::internal::GetCapturedStdout();
    if (c.fetched) {
      EXPECT_EQ("fetched by Gulvane: ABC20040050100H\n", harness::ReadFile(Header()));
    }
    EXPECT_EQ(1, job->DemoteAllData(0));
    const std::string errors = testing::internal::GetCapturedStderr();
    if (!c.fetched) {
      EXPECT_EQ("", errors);  // (a fetch program has its own say)
    }
    EXPECT_EQ(c.fetched ? 1u : 0u, harness::ReadCalls(CallLog()).size());
    EXPECT_EQ(!c.removed, harness::Exists(Header()));
    EXPECT_FALSE(harness::Exists(Lock()));
    EXPECT_EQ(c.markGoes, !harness::Exists(Mark()));
    fs::remove(Root() + "/mark");
  }
}

// A file that came after the mark of a fetch that never ended is moved aside with the mark under
// names of this run's own: names already taken there (a link, a directory) are left as they are
// and the next free ones used. The fetch failing, both are put back; the fetch succeeding, both
// go.
TEST_F(SharedFetching, WhatIsMovedAsideTakesNoNameThatIsThere) {
  const std::string pid = std::to_string(getpid());
  const std::string fileAside = Archive() + "/.ABC20040050100H.aside." + pid;
  const std::string markAside = Mark() + ".aside." + pid;
  for (bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "the fetch fails" : "the fetch succeeds");
    Reset();
    harness::WriteFile(Mark(), "fetching\n");
    usleep(20000);
    harness::WriteFile(Header(), "restored\n");
    harness::WriteFile(Root() + "/victim", "precious\n");
    fs::create_symlink(Root() + "/victim", fileAside);
    fs::create_directory(markAside);
    const std::vector<std::string> before = Names(Archive());
    if (fails) setenv("GULVANE_FAIL_SERVERS", "alpha", 1);
    std::string errors;
    EXPECT_EQ(fails ? 0 : 1, FetchHeader(&errors));
    unsetenv("GULVANE_FAIL_SERVERS");
    EXPECT_NE(errors.find("it is moved to " + fileAside + ".1 (its mark " + markAside + ".1)"),
              std::string::npos)
        << errors;
    EXPECT_EQ("precious\n", harness::ReadFile(fileAside));
    EXPECT_TRUE(fs::is_symlink(fileAside));
    EXPECT_TRUE(fs::is_directory(markAside));
    if (fails) {
      EXPECT_NE(errors.find(fileAside + ".1 is put back in its place, with its mark"),
                std::string::npos)
          << errors;
      EXPECT_EQ(Names(Archive()), before);
      EXPECT_EQ("restored\n", harness::ReadFile(Header()));
      EXPECT_EQ("fetching\n", harness::ReadFile(Mark()));
    } else {
      EXPECT_NE(errors.find(" is fetched anew; " + fileAside + ".1 (its mark " + markAside +
                            ".1) is removed"),
                std::string::npos)
          << errors;
      EXPECT_EQ(Names(Archive()),
                (std::vector<std::string>{".ABC20040050100H.aside." + pid,
                                          ".ABC20040050100H.fetched.aside." + pid}));
    }
    fs::remove(fileAside);
    fs::remove(markAside);
  }
}

// A fetch program that fails after writing part of the file under its name: the part goes with
// the fetch's mark and lock file, whether the job shares the file or keeps it on line for good,
// so that the next server, or the next job, fetches the whole file.
TEST_F(SharedFetching, AFetchThatFailsPartWayLeavesNothingOfItself) {
  const DataKey va = Key("TWO", "VA");  // servers "down" and "up"
  const std::string kebo = KeboDir() + "/ABC.kebo.v2";
  const std::string vaHeader = Archive() + "/VA20040050100H";
  const struct {
    const char *what;
    DataKey key;
    int flags;
    bool keep;            // the job keeps what it fetches on line for good
    const char *failing;  // the servers whose fetch writes part of the file and fails
    std::string file;
  } cases[] = {
      {"a shared file from its only server", abc_, LIST_HEADER, false, "alpha", Header()},
      {"a file kept on line from its only server", abc_, LIST_KEBO, true, "alpha", kebo},
      {"a shared file from the first of two servers", va, LIST_HEADER, false, "down", vaHeader},
  };
  // A job over the file's source that lists it and fetches it: PromoteList's answer.
  const auto fetch = [](std::unique_ptr<Promote> &job, DataKey key, int flags, bool keep) {
    job = Job({key});
    job->SetKeepFetched(keep);
    EXPECT_EQ(1, job->BuildDBList(flags, FILE_OFFLINE, 1000));
    testing::internal::CaptureStdout();
    const int fetched = job->PromoteList();
    testing::internal::GetCapturedStdout();
    return fetched;
  };
  WriteCatalogue(va, {Row("VA", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    const fs::path file(c.file);
    const std::string whole = "fetched by Gulvane: " + file.filename().string() + "\n";
    setenv("GULVANE_HALF_FAIL_SERVERS", c.failing, 1);
    std::unique_ptr<Promote> job;
    const int fetched = fetch(job, c.key, c.flags, c.keep);
    unsetenv("GULVANE_HALF_FAIL_SERVERS");
    if (c.key == va) {
      // The second server's fetch brought the whole file, marked as this job's.
      EXPECT_EQ(1, fetched);
      EXPECT_EQ(whole, harness::ReadFile(c.file));
      EXPECT_EQ(MarkText(c.file), harness::ReadFile(file.parent_path() /
                                                    ("." + file.filename().string() + ".fetched")));
    } else {
      EXPECT_EQ(0, fetched);
      EXPECT_TRUE(fs::is_empty(file.parent_path()));
      EXPECT_EQ(1, job->DemoteAllData(0));
      EXPECT_EQ(1, fetch(job, c.key, c.flags, c.keep));
      EXPECT_EQ(whole, harness::ReadFile(c.file));
    }
    EXPECT_EQ(1, job->DemoteAllData(0));
    EXPECT_EQ(c.keep, harness::Exists(c.file));
    fs::remove(c.file);
    EXPECT_TRUE(fs::is_empty(file.parent_path()));
  }
}

// Each lock file a job makes is locked through the descriptor that made it: the job leaves no
// descriptor open behind.
TEST_F(SharedFetching, AJobLeavesNoDescriptorOpen) {
  const auto openDescriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  std::string errors;
  ASSERT_EQ(1, FetchHeader(&errors));  // whatever the catalogue keeps open from its first use
  const auto before = openDescriptors();
  harness::WriteFile(KeboDir() + "/ABC.kebo.v2", "on line\n");
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(1, FetchHeader(&errors));
    auto job = Job({abc_});
    EXPECT_EQ(0, job->BuildDBList(LIST_KEBO, FILE_OFFLINE, 1000));  // locks the file on line
    EXPECT_EQ(1, job->DemoteAllData(0));
  }
  EXPECT_EQ(before, openDescriptors());
}

// A run of a user who may only read the archive converts what is on line there without taking
// part in the sharing: the lock file of the other users' runs is theirs, and the run says so.
TEST_F(SharedFetching, ARunThatMayOnlyReadTheArchiveSaysItTakesNoPartInSharing) {
  if (geteuid() != 0) GTEST_SKIP() << "running as a second user needs root";
  const fs::perms rootPermissions = fs::status(Root()).permissions();
  fs::permissions(Root(), fs::perms(0755));
  const std::string errors = Root() + "/errors";
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "another user's run uses the file" : "no run uses the file");
    Reset();
    harness::WriteFile(Header(), "on line\n");
    if (locked) harness::WriteFile(Lock(), "");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 2) != 2 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
          setuid(65534) != 0)
        _exit(200);
      auto job = Job({abc_});
      const bool used = job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000) == 0;
      _exit(used && job->DemoteAllData(0) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(locked ? "Promote: this run takes no part in sharing " + Header() +
                           ": it may not write in " + Archive() + "\n"
                     : "",
              harness::ReadFile(errors));
    EXPECT_TRUE(harness::Exists(Header()));
    EXPECT_EQ(locked, harness::Exists(Lock()));
  }
  fs::permissions(Root(), rootPermissions);
}

TEST_F(SharedFetching, AFetchReplacesAStaleMarkAndTheLockFileIsWritableByTheDirectorysWriters) {
  const mode_t previous = umask(022);
  for (mode_t directory : {0755, 0775, 0777, 01777}) {
    SCOPED_TRACE(directory);
    Reset();
    ASSERT_EQ(0, chmod(Archive().c_str(), directory));
    harness::WriteFile(Mark(), "fetched 1 2 3 4\n");  // left by a run whose file is gone
    auto job = Job({abc_});
    ASSERT_EQ(1, job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
    testing::internal::CaptureStdout();
    ASSERT_EQ(1, job->PromoteList());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(MarkText(Header()), harness::ReadFile(Mark()));
    struct stat lock;
    ASSERT_EQ(0, stat(Lock().c_str(), &lock));
    EXPECT_EQ(0644u | (directory & 022), lock.st_mode & 07777);
    EXPECT_EQ(1, job->DemoteAllData(0));
    EXPECT_TRUE(fs::is_empty(Archive()));
  }
  umask(previous);
}

TEST_F(SharedFetching, ATerminationSignalReleasesTheJobsFilesAsAtItsEnd) {
  harness::WriteFile(KeboDir() + "/ABC.kebo.v2", "on line\n");
  for (bool otherUser : {false, true}) {
    SCOPED_TRACE(otherUser ? "another job uses the file" : "alone");
    Reset();
    auto other = Job({abc_});
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto job = Job({abc_});
      if (job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000) != 1 || job->PromoteList() != 1 ||
          write(pipeEnds[1], "f", 1) != 1)
        _exit(1);
      pause();
      _exit(0);
    }
    char signal = 0;
    ASSERT_EQ(1, read(pipeEnds[0], &signal, 1));
    ASSERT_TRUE(harness::Exists(Header()));
    if (otherUser) {
      EXPECT_EQ(0, other->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
    }
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(otherUser, harness::Exists(Header()));
    EXPECT_EQ(1, other->DemoteAllData(0));
    EXPECT_TRUE(fs::is_empty(Archive()));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
}

}  // namespace
