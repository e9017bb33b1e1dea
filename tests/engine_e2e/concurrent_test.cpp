// Many conversions at once over one installation, as archive staff run them (a scheduler, GNU
// parallel, xargs -P): eight runs of the sample's jobs and range variants whose off-line files
// overlap, started together and repeated. Every run ends with status 0 and the products of the
// same job run alone (creation time masked); afterwards the archive holds exactly what it held
// before (no fetched file, lock file or partial copy), and the store and the catalogue are
// unchanged. A run killed while it holds fetched files leaves the others unaffected and nothing
// behind once they end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tools/fixtures/sample_installation.h"
#include "tools/fixtures/scratch_dir.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

// A job of the sample converted over part of its day: the sample's job file with its range
// replaced (empty texts keep the whole day).
struct RangeJob {
  std::string name;
  std::string sampleJob;
  std::string start;  // "yyyyddd hh mm ss <seconds of day>"
  std::string stop;
};

// The afternoon's ELEC files and the MAG files are off line; every variant needs some of them.
const RangeJob kJobs[] = {
    {"elec", "elec", "", ""},
    {"elec_noon", "elec", "2004007 11 00 00 39600", "2004007 19 30 00 70200"},
    {"elec_evening", "elec", "2004007 17 45 00 63900", "2004007 23 59 59 86399"},
    {"pitch", "pitch", "", ""},
    {"pitch_morning", "pitch", "2004007 02 00 00 7200", "2004007 13 00 00 46800"},
    {"pitch_evening", "pitch", "2004007 12 00 00 43200", "2004007 23 59 59 86399"},
};

// Eight runs at once: every variant, the whole-day jobs twice.
const char *const kMix[] = {"elec",         "pitch", "elec_noon", "pitch_morning",
                            "elec_evening", "pitch", "elec",      "pitch_evening"};

// A directory's files (recursively, hidden ones too) with their contents.
std::map<std::string, std::string> Snapshot(const fs::path &dir) {
  std::map<std::string, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(dir))
    files[fs::relative(entry.path(), dir).string()] =
        entry.is_regular_file() ? FileText(entry.path()) : std::string("<directory>");
  return files;
}

// The names of a snapshot's entries.
std::vector<std::string> Names(const std::map<std::string, std::string> &snapshot) {
  std::vector<std::string> names;
  for (const auto &file : snapshot) names.push_back(file.first);
  return names;
}

// The products a run left in its directory: each table and label by name, the label's
// creation time masked.
std::map<std::string, std::string> Products(const fs::path &dir) {
  std::map<std::string, std::string> products;
  for (const auto &entry : fs::directory_iterator(dir)) {
    const std::string extension = entry.path().extension();
    const std::string text = FileText(entry.path());
    if (extension == ".CSV") products[entry.path().filename()] = text;
    if (extension == ".LBL") products[entry.path().filename()] = MaskCreationTime(text);
  }
  return products;
}

// One sample installation for the suite; the products of each job run alone are made first.
class ConcurrentRuns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir;
    WriteSampleInstallation(Home());
    fs::create_directories(scratch_->path() / "bin");
    fs::create_symlink(ZOLK_GULVANE, scratch_->path() / "bin" / "Gulvane");
    for (const RangeJob &job : kJobs) jobText_[job.name] = JobText(job);
    archive_ = Snapshot(Home() / "data" / "archive");
    store_ = Snapshot(SampleStore(Home()));
    catalogue_ = Snapshot(Home() / "data" / "catalogue");
    sqlite_ = FileText(Home() / "data" / "zolk.db3");
    for (const RangeJob &job : kJobs) {
      const fs::path dir = RunDir("alone-" + job.name, job.name);
      const RunResult run = FinishProgram(Start(dir, job.name), dir);
      alone_[job.name] = Products(dir);
      if (run.status != 0 || alone_[job.name].size() != 2 ||
          Snapshot(Home() / "data" / "archive") != archive_)
        aloneProblem_ +=
            job.name + " alone: status " + std::to_string(run.status) + "\n" + run.out + run.err;
    }
  }
  static void TearDownTestSuite() { delete scratch_; }

  void SetUp() override { ASSERT_EQ(aloneProblem_, ""); }

  static fs::path Home() { return scratch_->path() / "sample"; }

  // The sample job's text with the job's range.
  static std::string JobText(const RangeJob &job) {
    std::string text = FileText(Home() / "work" / (job.sampleJob + ".Z2P"));
    if (!job.start.empty()) {
      text = std::regex_replace(text, std::regex(" START_TIME [^\n]*"), " START_TIME " + job.start);
      text = std::regex_replace(text, std::regex(" STOP_TIME [^\n]*"), " STOP_TIME " + job.stop);
    }
    return text;
  }

  // A fresh directory of its own for one run of job, holding the job file.
  static fs::path RunDir(const std::string &run, const std::string &job) {
    const fs::path dir = scratch_->path() / "runs" / run;
    fs::create_directories(dir);
    std::ofstream(dir / (job + ".Z2P"), std::ios::binary) << jobText_.at(job);
    return dir;
  }

  // Starts the conversion of job in dir (its output kept there too), as scripts/run.sh does.
  static pid_t Start(const fs::path &dir, const std::string &job) {
    return StartProgram(
        dir, dir, {"-FName", job},
        {{"ORMAK_HOME", Home().string()},
         {"ORMAK_CONFIG", ""},
         {"ORMAK_DATA", ""},
         {"ORMAK_DB_TYPE", ""},
         {"GULVANE_STORE", SampleStore(Home()).string()},
         {"HOME", Home().string()},
         {"PATH", (scratch_->path() / "bin").string() + ":" + std::getenv("PATH")}});
  }

  // The installation after every run ended: the archive, the store and the catalogue as they
  // were before any run.
  static void ExpectInstallationUnchanged() {
    EXPECT_EQ(Names(Snapshot(Home() / "data" / "archive")), Names(archive_));
    EXPECT_TRUE(Snapshot(Home() / "data" / "archive") == archive_);
    EXPECT_TRUE(Snapshot(SampleStore(Home())) == store_);
    EXPECT_TRUE(Snapshot(Home() / "data" / "catalogue") == catalogue_);
    EXPECT_TRUE(FileText(Home() / "data" / "zolk.db3") == sqlite_);
  }

  // Waits for the runs and checks each one's status and products against the job run alone.
  static void ExpectLikeAlone(const std::vector<std::pair<pid_t, fs::path>> &runs,
                              const std::vector<std::string> &jobs) {
    for (size_t i = 0; i < runs.size(); ++i) {
      const RunResult run = FinishProgram(runs[i].first, runs[i].second);
      SCOPED_TRACE(runs[i].second.filename().string());
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_TRUE(Products(runs[i].second) == alone_.at(jobs[i]))
          << "the products differ from those of " << jobs[i] << " run alone";
    }
  }

  static ScratchDir *scratch_;
  static std::map<std::string, std::string> jobText_;
  static std::map<std::string, std::map<std::string, std::string>> alone_;
  static std::string aloneProblem_;
  static std::map<std::string, std::string> archive_, store_, catalogue_;
  static std::string sqlite_;
};

ScratchDir *ConcurrentRuns::scratch_ = nullptr;
std::map<std::string, std::string> ConcurrentRuns::jobText_;
std::map<std::string, std::map<std::string, std::string>> ConcurrentRuns::alone_;
std::string ConcurrentRuns::aloneProblem_;
std::map<std::string, std::string> ConcurrentRuns::archive_, ConcurrentRuns::store_,
    ConcurrentRuns::catalogue_;
std::string ConcurrentRuns::sqlite_;

TEST_F(ConcurrentRuns, EightRunsAtOnceGiveTheProductsOfSingleRunsAndLeaveNothingBehind) {
  for (int round = 0; round < 3; ++round) {
    std::vector<std::pair<pid_t, fs::path>> runs;
    std::vector<std::string> jobs(std::begin(kMix), std::end(kMix));
    for (size_t i = 0; i < jobs.size(); ++i) {
      const fs::path dir = RunDir(std::to_string(round) + "-" + std::to_string(i), jobs[i]);
      runs.emplace_back(Start(dir, jobs[i]), dir);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectLikeAlone(runs, jobs);
    ExpectInstallationUnchanged();
  }
}

TEST_F(ConcurrentRuns, ARunKilledWhileHoldingFetchedFilesLeavesTheOthersWhole) {
  // The run to kill fetches the field files; it is stopped once the first of them is on line
  // and its fetch program has ended, so that it holds fetched files (and perhaps the guard of
  // the next one) when it dies.
  const fs::path killedDir = RunDir("killed", "pitch");
  const pid_t killed = Start(killedDir, "pitch");
  ASSERT_GT(killed, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  fs::path fetched;
  while (fetched.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const auto &entry : fs::recursive_directory_iterator(Home() / "data" / "archive"))
      if (entry.path().filename() == "MAG20040070000H") fetched = entry.path();
    if (fetched.empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_FALSE(fetched.empty()) << "the run never fetched the field's header file";
  ASSERT_EQ(kill(killed, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, WUNTRACED), killed);
  ASSERT_TRUE(WIFSTOPPED(status)) << "it ended before it stopped";
  while (!process_test::ChildrenOf(killed).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // The others start while it holds the files, and go on once it is killed.
  std::vector<std::string> jobs = {"pitch",     "pitch_morning", "pitch_evening", "elec",
                                   "elec_noon", "pitch",         "elec_evening"};
  std::vector<std::pair<pid_t, fs::path>> runs;
  for (size_t i = 0; i < jobs.size(); ++i) {
    const fs::path dir = RunDir("beside-" + std::to_string(i), jobs[i]);
    runs.emplace_back(Start(dir, jobs[i]), dir);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  EXPECT_TRUE(WIFSIGNALED(status));

  ExpectLikeAlone(runs, jobs);
  ExpectInstallationUnchanged();
}

}  // namespace
}  // namespace e2e
