// Fetched files shared between jobs that run at once over one installation: a file fetched for
// one job stays on line while another uses it and goes with the last user; a fetch in progress
// is waited for, never repeated; files on line before any job are never removed; and a job
// killed while it uses a file leaves it to the next job that uses it. Nothing found in the
// archive is trusted: a foreign lock file leaves the file beside it alone, and only a mark that
// names the very file there leads to its removal. Each Promote object (and a forked child) holds
// its own locks, as a separate run does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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

TEST_F(SharedFetching, OnlyAMarkNamingTheVeryFileOnLineByItsOwnerLeadsToItsRemoval) {
  const struct {
    const char *what;
    std::function<void()> plant;
    bool removed;
  } cases[] = {
      {"a mark that names no file", [] { harness::WriteFile(Mark(), "fetched\n"); }, false},
      {"the mark of a file restored since",
       [] {
         harness::WriteFile(Mark(), MarkText(Header()));
         fs::remove(Header());
         harness::WriteFile(Header(), "restored\n");
       },
       false},
      {"a link to the file's own mark",
       [] {
         harness::WriteFile(Root() + "/mark", MarkText(Header()));
         fs::create_symlink(Root() + "/mark", Mark());
       },
       false},
      {"the file's own mark made by another user",
       [] {
         harness::WriteFile(Mark(), MarkText(Header()));
         if (chown(Mark().c_str(), 65534, 65534) != 0) fs::remove(Mark());
       },
       false},
      {"a mark of a fetch beginning made beside the file on line",
       [] {
         usleep(20000);
         harness::WriteFile(Mark(), "fetching\n");
       },
       false},
      // What a run killed while it used the file left: the next run using it removes it.
      {"the file's own mark", [] { harness::WriteFile(Mark(), MarkText(Header())); }, true},
      // What a run killed between its fetch and the mark naming the file left.
      {"the mark of a fetch that began before the file came",
       [] {
         fs::remove(Header());
         harness::WriteFile(Mark(), "fetching\n");
         usleep(20000);
         harness::WriteFile(Header(), "fetched\n");
       },
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    harness::WriteFile(Header(), "on line\n");
    c.plant();
    std::string errors;
    EXPECT_EQ(1, FetchHeader(&errors));
    EXPECT_EQ("", errors);
    EXPECT_EQ(!c.removed, harness::Exists(Header()));
    EXPECT_FALSE(harness::Exists(Lock()));
    EXPECT_EQ(c.removed, !harness::Exists(Mark()));
    fs::remove(Root() + "/mark");
  }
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
