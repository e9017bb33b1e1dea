// Real-time files replaced by the acquisition stand-in: no further data yet (3 and 6), a header
// record written halfway and read whole after the files are replaced, the wait for replaced
// files that keeps the caller's interval timer, and the wait that gives up.
#include <csignal>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>

#include "tests/zolk_reader/source_test_support.h"
#include "tools/fixtures/scratch_dir.h"

extern char **environ;

namespace zolksrc {
namespace {

constexpr int16_t kYear = 2004, kDay = 10;
const When kFirst = {kYear, kDay, -1}, kLast = {kYear, kDay, -2}, kEnd = {kYear, kDay, 86399};

// Runs the stand-in with its arguments; answers its process id (waited for unless background).
pid_t Acquire(const std::vector<std::string> &arguments, bool background = false) {
  std::vector<std::string> all = {ZOLK_REALTIME_ACQUISITION};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &argument : all) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  if (!background) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  }
  return pid;
}

void Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
}

extern "C" void IgnoreAlarm(int) {}

class RealTime : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    ir_set_realtime_pause_for_tests(20000);  // 100 tries in two seconds
    description_ = Description(Layout{}, kYear, kDay - 1, 0, kYear, kDay + 1, 0);
    WriteSource({description_}, {});
    std::filesystem::remove(RealTimeHeader());
    std::filesystem::remove(RealTimeData());
  }
  void TearDown() override {
    ir_set_realtime_pause_for_tests(500000);
    SourceTest::TearDown();
  }

  // Complete files of `records` records from 01:00:00 in the scratch directory.
  void WriteComplete(int records) {
    zolk::fixtures::ZolkFilePair files(RecordLayout(description_));
    const int32_t header = files.AddHeader(Header(kYear, kDay));
    for (int r = 0; r < records; ++r)
      files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
    files.Write(dir_ / "H", dir_ / "D");
    header_bytes_ = long(files.headerBytes().size());
  }

  // Stand-in arguments that replace both real-time files with prefixes of the complete ones.
  std::vector<std::string> Replace(long header_bytes, long data_bytes) const {
    return {RealTimeHeader().string(), (dir_ / "H").string(), std::to_string(header_bytes),
            RealTimeData().string(),   (dir_ / "D").string(), std::to_string(data_bytes)};
  }

  zolk::fixtures::MubeDescription description_;
  zolk::fixtures::ScratchDir dir_;
  long header_bytes_ = 0;
};

TEST_F(RealTime, NoFurtherDataYet) {
  WriteComplete(2);
  ASSERT_GT(Acquire(Replace(-1, -1)), 0);
  ASSERT_EQ(Open(kLast, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kLast, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(Values(rec_), Marks(1, 0, 0));  // the newest record
  EXPECT_EQ(Read(1, 1), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(Read(1, 1), ZOLK_NO_MORE_DATA_YET);  // values delivered, then nothing more
  EXPECT_EQ(Values(rec_), Marks(1, 1, 1));
  EXPECT_EQ(Read(0, 0), ZOLK_NO_DATA_YET);
  EXPECT_EQ(Read(0, 0), ZOLK_NO_DATA_YET);

  // New files arrive: a reset opens them and positioning finds the newest record.
  WriteComplete(3);
  ASSERT_GT(Acquire(Replace(-1, -1)), 0);
  ASSERT_EQ(Reset(kLast, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kLast, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(Values(rec_), Marks(2, 0, 0));
}

TEST_F(RealTime, AHalfWrittenHeaderIsReadWholeOnceReplaced) {
  WriteComplete(1);
  ASSERT_GT(Acquire(Replace(header_bytes_ / 2, -1)), 0);
  ASSERT_EQ(Open(kFirst, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(Position(kFirst, kEnd), 0);  // no data yet
  EXPECT_EQ(Position(kFirst, kEnd), 0);

  // The acquisition system completes the files while the reader waits for them.
  const pid_t replacing = [&] {
    std::vector<std::string> arguments = {"--delay-ms", "200"};
    for (const std::string &a : Replace(-1, -1)) arguments.push_back(a);
    return Acquire(arguments, true);
  }();
  ASSERT_GT(replacing, 0);
  ASSERT_EQ(Reset(kFirst, kEnd), ZOLK_SUCCESS);
  Wait(replacing);
  ASSERT_EQ(Position(kFirst, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(Values(rec_), Marks(0, 0, 0));
}

TEST_F(RealTime, TheWaitKeepsTheCallersIntervalTimer) {
  WriteComplete(1);
  ASSERT_GT(Acquire(Replace(-1, -1)), 0);
  ASSERT_EQ(Open(kFirst, kEnd), ZOLK_SUCCESS);

  struct sigaction action = {}, old_action = {};
  action.sa_handler = IgnoreAlarm;
  sigaction(SIGALRM, &action, &old_action);
  const itimerval every_ten = {{10, 0}, {3, 0}};
  setitimer(ITIMER_REAL, &every_ten, nullptr);

  std::vector<std::string> arguments = {"--delay-ms", "300"};
  for (const std::string &a : Replace(-1, -1)) arguments.push_back(a);
  const pid_t replacing = Acquire(arguments, true);
  ASSERT_EQ(Reset(kFirst, kEnd), ZOLK_SUCCESS);
  Wait(replacing);

  itimerval now = {};
  getitimer(ITIMER_REAL, &now);
  const itimerval stop = {};
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &old_action, nullptr);
  EXPECT_EQ(now.it_interval.tv_sec, 10);
  EXPECT_GT(now.it_value.tv_sec, 8);  // restarted with a full period
}

TEST_F(RealTime, TheWaitGivesUp) {
  WriteComplete(1);
  ASSERT_GT(Acquire(Replace(-1, -1)), 0);
  ASSERT_EQ(Open(kFirst, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(Reset(kFirst, kEnd), REALTIME_NO_HEADER_FILE);  // nothing was replaced

  // Only the header file is replaced: the data file's wait gives up, and a later open waits
  // for the data file again with the same header file.
  const std::vector<std::string> all = Replace(-1, -1);
  ASSERT_GT(Acquire({all[0], all[1], all[2]}), 0);
  EXPECT_EQ(Reset(kFirst, kEnd), REALTIME_NO_DATA_FILE);
  ASSERT_GT(Acquire({all[3], all[4], all[5]}), 0);
  EXPECT_EQ(Reset(kFirst, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kFirst, kEnd), ZOLK_SUCCESS);
}

}  // namespace
}  // namespace zolksrc
