// The bound of the waits for catalogue locks through the real program over the bundled sample
// on its SQLite catalogue: a bound setting (ORMAK_CATALOGUE_LOCK_WAIT, from the environment or
// ormak.cfg) that is not a whole number of seconds from 0 to 86400 ends the run before it
// converts, in batch mode and before the window opens, with a message naming the setting, its
// value and what it takes; and a lock still held when the bound is spent is the job's failure
// on standard output, not what the conversion made of the look-up that gave up.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tools/fixtures/sample_installation.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

size_t Occurrences(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CatalogueLock : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sample_ = new SampleSetup; }
  static void TearDownTestSuite() {
    delete sample_;
    sample_ = nullptr;
  }
  void SetUp() override {
    for (const auto &entry : fs::directory_iterator(Work()))
      if (entry.path().extension() != ".Z2P") fs::remove(entry);
  }

  static fs::path Home() { return sample_->Home(); }
  static fs::path Work() { return Home() / "work"; }
  static fs::path CatalogueFile() { return Home() / "data" / "zolk.db3"; }
  static fs::path OrmakCfg() { return Home() / "config" / "ormak.cfg"; }

  // A run of the program over the SQLite catalogue with the arguments (none: the window), the
  // environment changed by env besides.
  static RunResult Run(const std::vector<std::string> &arguments, const RunEnvironment &env) {
    RunEnvironment environment = sample_->Environment("SQLite");
    for (const auto &[name, value] : env) environment[name] = value;
    return RunProgram(Work(), sample_->root(), arguments, environment);
  }

  static SampleSetup *sample_;
};

SampleSetup *CatalogueLock::sample_ = nullptr;

// ormak.cfg with one more line while it lives.
class ExtraCfgLine {
 public:
  ExtraCfgLine(const fs::path &file, const std::string &line) : file_(file) {
    original_ = FileText(file);
    std::ofstream(file, std::ios::app) << line << "\n";
  }
  ~ExtraCfgLine() { std::ofstream(file_, std::ios::trunc) << original_; }
  ExtraCfgLine(const ExtraCfgLine &) = delete;
  ExtraCfgLine &operator=(const ExtraCfgLine &) = delete;

 private:
  fs::path file_;
  std::string original_;
};

TEST_F(CatalogueLock, ABoundSettingNotOfWholeSecondsEndsTheRunBeforeItConverts) {
  const char *const values[] = {"1.5",  "abc", "10s", "-5",    " 2 ",
                                "0x10", "1e1", "+5",  "86401", "99999999999999999999"};
  const struct Mode {
    const char *name;
    std::vector<std::string> arguments;
  } modes[] = {{"batch", {"-FName", "ions"}}, {"window", {}}};
  for (const char *value : values) {
    for (const bool inCfg : {false, true}) {
      for (const Mode &mode : modes) {
        // The window's start-up is the batch run's: a few values show it.
        if (mode.arguments.empty() && value != values[0] && value != values[4]) continue;
        SCOPED_TRACE(std::string("\"") + value + "\" from " +
                     (inCfg ? "ormak.cfg" : "the environment") + ", " + mode.name);
        std::unique_ptr<ExtraCfgLine> line;
        RunEnvironment env = {{"DISPLAY", ""}};  // a window opened would fail without a display
        if (inCfg)
          line = std::make_unique<ExtraCfgLine>(
              OrmakCfg(), std::string("ORMAK_CATALOGUE_LOCK_WAIT=\"") + value + "\"");
        else
          env["ORMAK_CATALOGUE_LOCK_WAIT"] = value;
        const RunResult run = Run(mode.arguments, env);
        EXPECT_EQ(run.status, 255) << run.out << run.err;
        EXPECT_EQ(run.err, std::string("dbInitialize: ORMAK_CATALOGUE_LOCK_WAIT is \"") + value +
                               "\": it takes a whole number of seconds from 0 to 86400 "
                               "(unset: 300)\n");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Products(Work()).empty());
      }
    }
  }
}

TEST_F(CatalogueLock, ABoundSettingOfWholeSecondsOrNoneConverts) {
  const struct Case {
    const char *value;
    bool inCfg;
  } cases[] = {{"", false}, {"0", false}, {"86400", true}, {"", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\" from " +
                 (c.inCfg ? "ormak.cfg" : "the environment"));
    std::unique_ptr<ExtraCfgLine> line;
    RunEnvironment env;
    if (c.inCfg)
      line = std::make_unique<ExtraCfgLine>(
          OrmakCfg(), std::string("ORMAK_CATALOGUE_LOCK_WAIT=\"") + c.value + "\"");
    else
      env["ORMAK_CATALOGUE_LOCK_WAIT"] = c.value;
    const RunResult run = Run({"-FName", "ions"}, env);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Products(Work()).size(), 2u) << run.out;
  }
}

// Another program holds the SQLite catalogue's exclusive lock all through the run.
TEST_F(CatalogueLock, ALockGivenUpIsTheJobsFailureOnStandardOutput) {
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(CatalogueFile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const RunResult run = Run({"-FName", "ions"}, {{"ORMAK_CATALOGUE_LOCK_WAIT", "1"}});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  const std::string lock = "the lock of the SQLite catalogue " + CatalogueFile().string();
  EXPECT_EQ(run.status, 255) << run.out << run.err;
  EXPECT_EQ(run.out, "ions.Z2P  DB_ERROR: ERROR - " + lock +
                         " is held by another process, and the 1 s a conversion may wait for "
                         "catalogue locks (ORMAK_CATALOGUE_LOCK_WAIT) are spent!.\n\n");
  EXPECT_EQ(Occurrences(run.err, "Catalogue: waiting for " + lock +
                                     ", which another process holds (1 s at most)\n"),
            1u)
      << run.err;
  EXPECT_EQ(Occurrences(run.err, "Catalogue: " + lock +
                                     " is still held, and the run has waited 1 s for catalogue "
                                     "locks (ORMAK_CATALOGUE_LOCK_WAIT): giving up\n"),
            1u)
      << run.err;
  EXPECT_TRUE(Products(Work()).empty());
}

}  // namespace
}  // namespace e2e
