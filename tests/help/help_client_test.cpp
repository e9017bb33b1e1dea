// Help client against the ormakhelp stand-in, first on PATH: the first request starts the
// server, later ones go through its control file and SIGUSR1, an ended server is replaced;
// and the refusals: no HOME, no program to run, a control file that cannot be made. The
// stand-in records each topic with the page it showed: the installation's ZOLKtoPDS.html, or
// none for the topics that have no page.
#include "help/help_client.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "help/help_testing.h"
#include "tests/catalogue/promote/harness.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using zolk::fixtures::ScopedEnv;
using zolk::fixtures::ScratchDir;
using Record = std::vector<std::string>;
namespace fs = std::filesystem;

const char kIndex[] = "ZOLKtoPDS.html";

std::string ReadText(const std::string &path) {
  std::string text;
  for (const std::string &line : harness::ReadLines(path)) text += line + "\n";
  return text;
}

// Waits until pid has ended, leaving it for the client to reap.
void WaitUntilEnded(pid_t pid) {
  siginfo_t info;
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

class HelpClientTest : public ::testing::Test {
 protected:
  HelpClientTest() {
    fs::create_directories(home_);
    fs::create_directories(bin_);
    fs::create_directories(empty_bin_);
    fs::create_symlink(ZOLK_ORMAKHELP, bin_ + "/ormakhelp");
    SetEnv("HOME", home_.c_str());
    SetEnv("PATH", (bin_ + ":" + std::getenv("PATH")).c_str());
    SetEnv("STANDIN_LOG", log_.c_str());
    fs::create_directories(installation_ + "/html");
    harness::WriteFile(index_page_, "<html><body><h1>ZOLKtoPDS</h1></body></html>");
    SetEnv("ORMAK_HOME", installation_.c_str());
    // A server left behind by a test that dies ends by itself.
    SetEnv("ORMAKHELP_IDLE_SECONDS", "120");
    help_reset_for_tests();
  }

  // Ends every viewer the test started that the client has not reaped yet.
  ~HelpClientTest() override {
    for (pid_t pid : viewers_) {
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        continue;  // reaped already
      if (info.si_pid == 0) kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    help_reset_for_tests();
  }

  void SetEnv(const char *name, const char *value) {
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
  }

  // The viewer the client tracks now, remembered for the clean-up.
  pid_t Viewer() {
    pid_t pid = help_viewer_pid();
    if (pid > 0) viewers_.push_back(pid);
    return pid;
  }

  // The stand-in's records once there are at least count of them (fewer after 10 s).
  std::vector<Record> WaitForRecords(size_t count) {
    std::vector<Record> records;
    for (int i = 0; i < 500 && records.size() < count; ++i) {
      records = harness::ReadCalls(log_);
      if (records.size() < count) usleep(20000);
    }
    return records;
  }

  std::string ControlFile(pid_t pid) const { return home_ + "/.ormakhelp." + std::to_string(pid); }

  ScratchDir scratch_;
  std::string home_ = (scratch_ / "home").string();
  std::string bin_ = (scratch_ / "bin").string();
  std::string empty_bin_ = (scratch_ / "empty").string();
  std::string log_ = (scratch_ / "standin.log").string();
  std::string installation_ = (scratch_ / "installation").string();
  std::string index_page_ = installation_ + "/html/" + kIndex;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::vector<pid_t> viewers_;
};

TEST_F(HelpClientTest, FirstRequestStartsTheServerLaterOnesSignalIt) {
  ASSERT_EQ(get_help(nullptr, kIndex), 0);
  pid_t server = Viewer();
  ASSERT_GT(server, 0);
  EXPECT_EQ(WaitForRecords(1), (std::vector<Record>{{"START", kIndex, index_page_}}));
  EXPECT_EQ(help_control_file(), ControlFile(server));
  EXPECT_FALSE(harness::Exists(ControlFile(server)));

  ASSERT_EQ(get_help(nullptr, kIndex), 0);
  EXPECT_EQ(Viewer(), server);
  EXPECT_EQ(ReadText(ControlFile(server)), std::string(kIndex) + "\n");  // no line end of its own
  EXPECT_EQ(fs::file_size(ControlFile(server)), sizeof kIndex - 1);
  struct stat info;
  ASSERT_EQ(lstat(ControlFile(server).c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(WaitForRecords(2).back(), (Record{"SHOW", kIndex, index_page_}));

  ASSERT_EQ(get_help(nullptr, "other.html"), 0);
  EXPECT_EQ(WaitForRecords(3).back(), (Record{"SHOW", "other.html", ""}));
  EXPECT_TRUE(help_last_error().empty());
}

TEST_F(HelpClientTest, AfterTheServerHasEndedTheNextRequestStartsANewOne) {
  ASSERT_EQ(get_help(nullptr, kIndex), 0);
  pid_t first = Viewer();
  ASSERT_EQ(WaitForRecords(1).size(), 1u);
  kill(first, SIGTERM);
  WaitUntilEnded(first);

  ASSERT_EQ(get_help(nullptr, kIndex), 0);
  pid_t second = Viewer();
  EXPECT_NE(second, first);
  EXPECT_EQ(WaitForRecords(2),
            (std::vector<Record>{{"START", kIndex, index_page_}, {"START", kIndex, index_page_}}));
  EXPECT_EQ(help_control_file(), ControlFile(second));

  ASSERT_EQ(get_help(nullptr, "x.html"), 0);
  EXPECT_EQ(fs::file_size(ControlFile(second)), 6u);
  EXPECT_EQ(WaitForRecords(3).back(), (Record{"SHOW", "x.html", ""}));
}

TEST_F(HelpClientTest, WithoutHomeARequestIsRefusedAndNothingStarts) {
  for (const char *home : {static_cast<const char *>(nullptr), ""}) {
    ScopedEnv no_home("HOME", home);
    help_reset_for_tests();
    EXPECT_EQ(get_help(nullptr, kIndex), -1);
    EXPECT_NE(help_last_error().find("can't get HOME environment, but need it"), std::string::npos);
    EXPECT_EQ(help_viewer_pid(), 0);
  }
  EXPECT_EQ(get_help(nullptr, nullptr), 0);
  EXPECT_EQ(help_viewer_pid(), 0);
  EXPECT_FALSE(harness::Exists(log_));
}

TEST_F(HelpClientTest, AMissingServerProgramIsReportedAndTriedAgainNextTime) {
  {
    ScopedEnv path("PATH", empty_bin_.c_str());
    EXPECT_EQ(get_help(nullptr, kIndex), -1);
    EXPECT_EQ(help_last_error(), "exec ormakhelp failed");
    EXPECT_EQ(help_viewer_pid(), 0);
  }
  ASSERT_EQ(get_help(nullptr, kIndex), 0);
  EXPECT_GT(Viewer(), 0);
  EXPECT_EQ(WaitForRecords(1), (std::vector<Record>{{"START", kIndex, index_page_}}));
}

TEST_F(HelpClientTest, APlantedLinkIsReplacedAndADirectoryRefused) {
  ASSERT_EQ(get_help(nullptr, kIndex), 0);
  pid_t server = Viewer();
  ASSERT_EQ(WaitForRecords(1).size(), 1u);
  std::string control = ControlFile(server), victim = scratch_ / "victim";
  harness::WriteFile(victim, "keep");
  fs::create_symlink(victim, control);

  ASSERT_EQ(get_help(nullptr, "x.html"), 0);
  EXPECT_EQ(ReadText(victim), "keep\n");
  EXPECT_FALSE(fs::is_symlink(control));
  EXPECT_EQ(WaitForRecords(2).back(), (Record{"SHOW", "x.html", ""}));

  // A name that cannot be replaced: refused, and the server gets no signal.
  fs::remove(control);
  fs::create_directories(control + "/inside");
  EXPECT_EQ(get_help(nullptr, "y.html"), -1);
  EXPECT_NE(help_last_error().find(control), std::string::npos);
  fs::remove_all(control);
  ASSERT_EQ(get_help(nullptr, "z.html"), 0);
  std::vector<Record> records = WaitForRecords(3);
  EXPECT_EQ(records.size(), 3u);
  EXPECT_EQ(records.back(), (Record{"SHOW", "z.html", ""}));
}

TEST_F(HelpClientTest, BrowserKindStartsABrowserWithTheFoundFilePerTopic) {
  fs::create_symlink(ZOLK_ORMAKHELP, bin_ + "/netscape");
  std::string pages = (scratch_ / "pages").string();
  fs::create_directories(pages);
  harness::WriteFile(pages + "/x.html", "<p>");
  SetEnv("LIBHELPPATH", pages.c_str());
  SetEnv("HOME", nullptr);  // the browser needs no home directory
  help_set_resource(kHelpViewerKindKey, kHelpViewerBrowser);

  ASSERT_EQ(get_help(nullptr, "x.html"), 0);
  pid_t first = Viewer();
  ASSERT_EQ(WaitForRecords(1).size(), 1u);
  ASSERT_EQ(get_help(nullptr, "x.html"), 0);
  pid_t second = Viewer();
  EXPECT_NE(second, first);
  Record start{"START", pages + "/x.html", pages + "/x.html"};
  EXPECT_EQ(WaitForRecords(2), (std::vector<Record>{start, start}));
  EXPECT_EQ(help_control_file(), "");
  EXPECT_FALSE(harness::Exists("/tmp/Mosaic." + std::to_string(first)));
}

}  // namespace
