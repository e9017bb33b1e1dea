// Fetched files shared between jobs that run at once over one installation: a file fetched for
// one job stays on line while another uses it and goes with the last user; a fetch in progress
// is waited for, never repeated; files on line before any job are never removed; and a job
// killed while it uses a file leaves it to the next job that uses it. Each Promote object (and
// a forked child) holds its own locks, as a separate run does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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
    std::unique_ptr<SharedFile> file = SharedFile::Guard(Header());
    if (!file || !file->MarkFetched()) _exit(1);
    if (write(pipeEnds[1], "g", 1) != 1) _exit(1);
    usleep(300 * 1000);
    harness::WriteFile(Header(), "fetched by the other run\n");
    if (!file->Use() || write(pipeEnds[1], "u", 1) != 1) _exit(1);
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

}  // namespace
