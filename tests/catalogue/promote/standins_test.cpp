// The fetch stand-ins when several run at once over one installation: catalogue fetches at once
// keep every row and never publish a table with another fetch's index, a reader between the
// renames finds the catalogue as it was before the fetch, a table that cannot be read is never
// written anew without its rows; a data fetch writes its private copy under a name of its own
// and leaves whatever lies at the name it would have used (a link, another process's copy)
// alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/db/db.h"
#include "catalogue/db/vexor.h"
#include "catalogue/dbf/dbf.h"
#include "tests/catalogue/promote/harness.h"
#include "tests/catalogue/promote/installation.h"
#include "tests/support/processes.h"
#include "tools/fixtures/scratch_dir.h"

namespace fs = std::filesystem;
using namespace promotetest;

namespace {

// What a reader finds in one table/index pair of the catalogue.
struct PairReading {
  bool opened = false;
  long tableRows = 0;
  long indexEntries = 0;
  bool consistent = false;  // every index entry names a row of the table with the entry's key
  std::set<int> beginDays;  // of the table's rows
};

// Reads the pair <stem><kind>.DBF/.NDX as the program's dBase reader opens it (the table, then
// its index), checking each index entry against the row it names.
PairReading ReadPair(const std::string &stem, const char *kind) {
  PairReading reading;
  int table = 0, index = 0;
  const std::string base = stem + kind;
  if (OpenDbf(&table, (base + ".DBF").c_str(), O_RDONLY) != 1) {
    dbf_msg();
    return reading;
  }
  if (OpenNdx(table, (base + ".NDX").c_str(), &index) != 1) {
    dbf_msg();
    CloseDbf(table);
    return reading;
  }
  reading.opened = true;
  DbfHandle *dbf = dbfHandle(table);
  const NdxHandle *ndx = ndxHandle(table, index);
  reading.tableRows = static_cast<long>(dbf->recordCount);
  reading.indexEntries = static_cast<long>(ndx->loaded);
  reading.consistent = true;
  for (long position = 1; position <= reading.indexEntries; ++position) {
    const std::string key(
        reinterpret_cast<const char *>(ndx->entries.data()) + (position - 1) * ndx->entrySize,
        ndx->keyLength);
    char name[16] = {};
    long year = 0, day = 0, msec = 0;
    if (GoTo(table, ItoR(ndx, position)) != 1 ||
        FieldGetN(table, "V_INST", name, sizeof name) != 1 ||
        FieldGetN(table, "B_YR", &year) != 1 || FieldGetN(table, "B_DAY", &day) != 1 ||
        FieldGetN(table, "B_MSEC", &msec) != 1 ||
        zolk::fixtures::CatalogueKey(rtrim(name), year, day, msec) != key) {
      reading.consistent = false;
      dbf_msg();
    }
  }
  for (long record = 1; record <= reading.tableRows && GoTo(table, record) == 1; ++record) {
    int day = 0;
    FieldGetN(table, "B_DAY", &day);
    reading.beginDays.insert(day);
  }
  CloseNdx(table, index);
  CloseDbf(table);
  return reading;
}

// The catalogue fetch program's words for ABC's catalogue of 2004 day `day`, 01:00 to 02:00.
std::vector<std::string> CatalogueFetchOfDay(int day) {
  const std::string date = "2004:" + std::string(day < 10 ? "00" : "0") + std::to_string(day);
  return {"alpha", date + ":01:00:00", date + ":02:00:00", "SPACE", "M1", "E1", "INS", "ABC"};
}

// The exit status of a wait status; -1 when the process did not exit.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Waits up to a minute for child's end: its exit status (-1 when it did not exit; when it
// hangs, it is ended as the object goes).
int StatusAtEnd(harness::Child &child) {
  int status = -1;
  for (int wait = 0; wait < 6000 && child.Running(&status); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ExitStatus(status);
}

// The identity (inode) of path, 0 when it is not there.
ino_t InodeOf(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class CatalogueFetches : public testing::Test {
 protected:
  void SetUp() override {
    Install();
    Reset();
    key_ = Key("INS", "ABC");
    stem_ = dbFilename(key_);
    // The catalogue before the fetches: a header/data row and a description row of day 5.
    WriteCatalogue(key_, {Row("ABC", 2004, 5, Msec(1, 2), 2004, 5, Msec(2, 0)),
                          Row("ABC", 2004, 5, 0, 2004, 6, 0, true)});
  }
  void TearDown() override { RemoveCatalogue(key_); }

  // The names in the catalogue's directory.
  std::set<std::string> CatalogueNames() const {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(fs::path(stem_).parent_path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  DataKey key_ = 0;
  std::string stem_;
};

// Six catalogue fetches at once, each slowed down before its renames so that without a lock
// every one would read the catalogue before any wrote it: each fetch's rows are all there, in
// both tables, and a reader looking all the while never finds an index of another table.
TEST_F(CatalogueFetches, FetchesAtOnceKeepEveryRow) {
  const zolk::fixtures::ScopedEnv delay("OSTREL_DELAY", "0.05");
  const std::set<std::string> names = CatalogueNames();
  std::vector<std::unique_ptr<harness::Child>> fetches;
  const std::set<int> days = {10, 11, 12, 13, 14, 15};
  for (int day : days)
    fetches.push_back(std::make_unique<harness::Child>(harness::kOstrel, CatalogueFetchOfDay(day)));
  std::vector<int> statuses(fetches.size(), -1);
  auto anyRunning = [&] {
    bool running = false;
    for (size_t i = 0; i < fetches.size(); ++i) running |= fetches[i]->Running(&statuses[i]);
    return running;
  };
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  long looks = 0, mixed = 0;
  while (anyRunning() && std::chrono::steady_clock::now() < bound) {
    for (const char *kind : {".HD", ".I"}) {
      const PairReading reading = ReadPair(stem_, kind);
      ++looks;
      if (reading.opened && !reading.consistent) ++mixed;
    }
  }
  EXPECT_GT(looks, 0);
  EXPECT_EQ(mixed, 0) << "a reader found an index naming rows its table does not hold";
  for (int status : statuses) EXPECT_EQ(ExitStatus(status), 0);

  std::set<int> expected = days;
  expected.insert(5);
  for (const char *kind : {".HD", ".I"}) {
    SCOPED_TRACE(kind);
    const PairReading reading = ReadPair(stem_, kind);
    ASSERT_TRUE(reading.opened);
    EXPECT_TRUE(reading.consistent);
    EXPECT_EQ(reading.tableRows, 7);
    EXPECT_EQ(reading.indexEntries, 7);
    EXPECT_EQ(reading.beginDays, expected);
  }
  EXPECT_EQ(CatalogueNames(), names) << "a private copy or directory was left";
}

// A reader that opens the pair after the new table is in place and before its index is: the
// index of the catalogue before the fetch, whose entries all name the same rows in the new
// table; the new row is indexed once the index is in place.
TEST_F(CatalogueFetches, AReaderBetweenTheRenamesFindsTheCatalogueBeforeTheFetch) {
  const zolk::fixtures::ScopedEnv delay("OSTREL_DELAY", "0.5");
  const ino_t oldTable = InodeOf(stem_ + ".HD.DBF");
  const ino_t oldIndex = InodeOf(stem_ + ".HD.NDX");
  harness::Child fetch(harness::kOstrel, CatalogueFetchOfDay(20));
  bool between = false;
  for (int wait = 0; wait < 60000 && !between && fetch.Running(); ++wait) {
    between = InodeOf(stem_ + ".HD.DBF") != oldTable;
    if (!between) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(between) << "the fetch ended before its table was seen in place";
  ASSERT_EQ(InodeOf(stem_ + ".HD.NDX"), oldIndex) << "too slow to look between the renames";
  const PairReading during = ReadPair(stem_, ".HD");
  EXPECT_TRUE(during.opened);
  EXPECT_TRUE(during.consistent);
  EXPECT_EQ(during.tableRows, 2);
  EXPECT_EQ(during.indexEntries, 1);

  EXPECT_EQ(StatusAtEnd(fetch), 0);
  const PairReading after = ReadPair(stem_, ".HD");
  EXPECT_TRUE(after.consistent);
  EXPECT_EQ(after.indexEntries, 2);
  EXPECT_EQ(after.beginDays, (std::set<int>{5, 20}));
}

// A catalogue table that is there but cannot be read fails the fetch (exit 1) and stays as it
// is, with the rest of the catalogue: it is never written anew without its rows.
TEST_F(CatalogueFetches, ATableThatCannotBeReadIsLeftAsItIs) {
  harness::WriteFile(stem_ + ".HD.DBF", "not a table");
  std::map<std::string, std::string> before;
  for (const std::string &name : CatalogueNames())
    before[name] = harness::ReadFile((fs::path(stem_).parent_path() / name).string());
  harness::Child fetch(harness::kOstrel, CatalogueFetchOfDay(20));
  EXPECT_EQ(StatusAtEnd(fetch), 1);
  std::map<std::string, std::string> after;
  for (const std::string &name : CatalogueNames())
    after[name] = harness::ReadFile((fs::path(stem_).parent_path() / name).string());
  EXPECT_EQ(after, before);
}

// Runs the data fetch program for ABC's header of 2004 day 5 at 01:30, after plant(its process
// id) ran in its process: the wait status at its end.
int FetchHeaderAfter(const std::function<void(pid_t)> &plant) {
  const std::vector<std::string> words = {harness::kGulvane,
                                          "alpha",
                                          "H",
                                          "SPACE",
                                          "M1",
                                          "E1",
                                          "INS",
                                          "ABC",
                                          "2004",
                                          "5",
                                          std::to_string(Msec(1, 30)),
                                          "0",
                                          "2",
                                          "xxx",
                                          "ZOLKtoPDS",
                                          "1"};
  std::vector<char *> argv;
  for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    plant(getpid());
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = -1;
  if (pid < 0 || !process_test::WaitForChildEnd(pid, &status)) return -1;
  return status;
}

// The name of the data fetch program pid's first choice of private copy of name.
std::string FirstPrivateName(const std::string &name, pid_t pid) {
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  std::string part(host);
  for (char &c : part)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  return "." + name + "." + part + "." + std::to_string(pid) + ".part";
}

// At the name the data fetch program would write its private copy under lies a link to a file
// outside the archive, a link to a name in the archive, or another process's copy (a process of
// the same id on another host of the same name): the fetch writes its copy under another name
// and puts the whole file in place; what lay there stays as it was, and nothing is written
// through a link.
TEST(DataFetch, WhatLiesAtItsPrivateNameIsLeftAlone) {
  Install();
  const std::string header = "ABC20040050130H";
  const std::string victim = Root() + "/victim";
  const struct {
    const char *what;
    bool link;
    std::function<void(const std::string &)> plant;
  } cases[] = {
      {"a link to a file outside the archive", true,
       [&](const std::string &at) { symlink(victim.c_str(), at.c_str()); }},
      {"a link to a name in the archive", true,
       [&](const std::string &at) { symlink((Archive() + "/planted").c_str(), at.c_str()); }},
      {"another process's copy", false,
       [&](const std::string &at) { harness::WriteFile(at, "another copy\n"); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    harness::WriteFile(victim, "precious\n");
    const int status = FetchHeaderAfter(
        [&](pid_t pid) { c.plant(Archive() + "/" + FirstPrivateName(header, pid)); });
    EXPECT_EQ(ExitStatus(status), 0);
    EXPECT_EQ(harness::ReadFile(Archive() + "/" + header), "fetched by Gulvane: " + header + "\n");
    EXPECT_EQ(harness::ReadFile(victim), "precious\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Archive() + "/planted")));
    // Only the fetched file and what was planted are there, as it was.
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(Archive()))
      names.insert(entry.path().filename().string());
    ASSERT_EQ(names.size(), 2u);
    names.erase(header);
    const std::string plantedName = Archive() + "/" + *names.begin();
    EXPECT_EQ(fs::is_symlink(plantedName), c.link) << plantedName;
    if (!c.link) {
      EXPECT_EQ(harness::ReadFile(plantedName), "another copy\n");
    }
  }
}

}  // namespace
