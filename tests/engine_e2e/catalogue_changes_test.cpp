// Conversions one after another in one process, as the window makes them, over the sample's MySQL
// catalogue that another client changes in between: each conversion reads the catalogue as it
// is when it begins, not as an earlier conversion of the process found it, and so answers as a
// new process does (its statuses, messages and products).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "engine/conversion.h"
#include "engine/job.h"
#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tools/fixtures/mariadb_test_server.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

// Exit statuses of the child that converts (a failing conversion ends the process as a batch run
// ends, with the run's status).
enum { kSecondConverted = 0, kNoJob = 10, kFirstFailed, kNotChanged, kSecondFailed };

// The line the child writes between its two conversions.
const char kSecondBegins[] = "--- the second conversion";

// The archive directory of the sample's ions files.
fs::path IonsArchive(const SampleSetup &sample) {
  return sample.Home() / "data" / "archive" / "DEMO" / "ORBITER" / "PLASMA" / "ESA";
}

// Another client's change: the ions rows of 2004 begin on the same times spelt as days below 1
// of 2005 (day 7 as day -359), which the key orders after every day of 2004; their files are
// copied under the names those begins give. False when it cannot be made.
bool SpellIonsBeginsInTheNextYear(const SampleSetup &sample, uint32_t ions) {
  std::string problem;
  MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, &problem);
  if (!connection) return false;
  const std::string key = std::to_string(ions);
  bool changed =
      mysql_query(connection,
                  ("SELECT b_day, b_msec FROM hd_entries WHERE data_key=" + key + " AND b_yr=2004")
                      .c_str()) == 0;
  MYSQL_RES *result = changed ? mysql_store_result(connection) : nullptr;
  while (MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr) {
    const int day = std::atoi(row[0]), msec = std::atoi(row[1]);
    for (char kind : {'H', 'D'}) {
      const std::string from = MakeFileName("IONS", 2004, day, msec, kind);
      const std::string to = MakeFileName("IONS", 2005, day - 366, msec, kind);
      std::error_code error;
      fs::copy_file(IonsArchive(sample) / from, IonsArchive(sample) / to, error);
      changed = changed && !error;
    }
  }
  if (result) mysql_free_result(result);
  changed = changed &&
            mysql_query(connection, ("UPDATE hd_entries SET b_yr=2005, b_day=b_day-366 WHERE "
                                     "data_key=" +
                                     key + " AND b_yr=2004")
                                        .c_str()) == 0 &&
            mysql_affected_rows(connection) > 0;
  mysql_close(connection);
  return changed;
}

// Converts the job ions.Z2P in the current directory: true when it converted.
bool Convert() {
  ZOLKtoPDSdata job;
  return job.Open("ions.Z2P") == 1 && create_PDS_data(&job) == 1;
}

// In a child process: the ions job converted in dir, its products moved to dir/first, the
// catalogue changed by another client, and the job converted again.
int TwoConversions(const SampleSetup &sample, const fs::path &dir, uint32_t ions) {
  for (const auto &[name, value] : sample.Environment("MySQL")) {
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  if (chdir(dir.c_str()) != 0) return kNoJob;
  CfgInit();
  dbInitialize();
  if (!Convert()) return kFirstFailed;
  fs::create_directory(dir / "first");
  for (const auto &[name, text] : Products(dir)) fs::rename(dir / name, dir / "first" / name);
  if (!SpellIonsBeginsInTheNextYear(sample, ions)) return kNotChanged;
  std::printf("%s\n", kSecondBegins);
  std::fflush(nullptr);
  return Convert() ? kSecondConverted : kSecondFailed;
}

// The non-empty lines of text, sorted (a run's standard output and error in any order).
std::multiset<std::string> Lines(const std::string &text) {
  std::multiset<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.insert(line);
  return lines;
}

// After a first conversion (which learnt that the key ordered the source's begins), another
// client spells the source's rows anew; the process's second conversion answers as a new process
// does: it finds those rows (the key orders them apart from their time now).
TEST(CatalogueChanges, TheNextConversionOfAProcessReadsTheCatalogueAnew) {
  SampleSetup sample;
  uint32_t ions = 0;
  for (const HierarchyRow &row : sample.catalogue().hierarchy)
    if (row.virtualName == "IONS") ions = row.dataKey;
  ASSERT_NE(ions, 0u);
  std::string problem;
  MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, &problem);
  ASSERT_NE(connection, nullptr) << problem;
  WriteMySqlCatalogue(connection, sample.catalogue());
  mysql_close(connection);

  const fs::path dir = sample.root() / "runs" / "twice", fresh = sample.root() / "runs" / "new";
  for (const fs::path &run : {dir, fresh}) {
    fs::create_directories(run);
    fs::copy_file(sample.Home() / "work" / "ions.Z2P", run / "ions.Z2P");
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const fs::path out = dir / "run.out";
    if (!std::freopen(out.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0)
      _exit(126);
    const int status = TwoConversions(sample, dir, ions);
    std::fflush(nullptr);
    _exit(status);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string output = FileText(dir / "run.out");
  const size_t second = output.find(kSecondBegins);
  ASSERT_TRUE(WIFEXITED(status) && second != std::string::npos) << output;
  EXPECT_EQ(Products(dir / "first").size(), 2u);

  const RunResult anew = RunProgram(fresh, fresh, {"-FName", "ions"}, sample.Environment("MySQL"));
  EXPECT_EQ(WEXITSTATUS(status), anew.status);
  EXPECT_EQ(Lines(output.substr(second + sizeof kSecondBegins)), Lines(anew.out + anew.err));
  EXPECT_TRUE(Products(dir) == Products(fresh)) << "the products differ from a new process's";
}

}  // namespace
}  // namespace e2e
