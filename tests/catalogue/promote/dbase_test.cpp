// Promotion over the dBase catalogue with the stand-in fetch programs and status display:
// what is listed and in which order, the fetch programs' exact argument vectors, the meta
// fetch when the catalogue has no rows, servers that fail, the display's lines, and demotion.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "catalogue/promote/pro_api.h"
#include "catalogue/promote/promote.h"
#include "tests/catalogue/promote/harness.h"
#include "tests/catalogue/promote/installation.h"

namespace fs = std::filesystem;
using namespace promotetest;
using Args = std::vector<std::string>;

namespace {

// The flags used by most tests: binary description, header, data and the KEBO cache file.
const int kEngineFlags = LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA | LIST_KEBO;

// The status display the tests report to: a Tamsry stand-in started once, listening on the
// port that the user's port file names, as a display left running by an earlier job.
class Display : public testing::Environment {
 public:
  void SetUp() override {
    Install();
    harness::WriteFile(PortFile(), std::to_string(harness::FreePort()) + "\n");
    std::string pidFile = Root() + "/tamsry.pid";
    setenv("TAMSRY_PID_FILE", pidFile.c_str(), 1);
    tamsry_.reset(new harness::Child(harness::kTamsry));
    ASSERT_TRUE(harness::WaitForLine(pidFile, "", 10)) << "the display stand-in did not start";
  }
  void TearDown() override { tamsry_.reset(); }

 private:
  std::unique_ptr<harness::Child> tamsry_;
};

// Registering the environment at static initialization makes gtest run it around the whole test
// program.
testing::Environment *const display = testing::AddGlobalTestEnvironment(new Display);

class DbasePromotion : public testing::Test {
 protected:
  // Reset runs before each test, so catalogues, call logs and archives never carry over between
  // tests.
  void SetUp() override { Reset(); }

  // The base names of the listed entries, in list order.
  static std::vector<std::string> Listed(Promote &job, int count) {
    // The directory is cut off, so the lists compare base names only.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
      names.push_back(
          fs::path(job.GetEntry(static_cast<unsigned>(i))->GetFName()).filename().string());
    return names;
  }

  // Positions 14 and 15 hold the job name and the flag, which default to "ZOLKtoPDS" and "1"; the
  // other fixed values are what every Job built here passes.
  static Args Gulvane(const char *server, const char *kind, const char *instrument, const char *vi,
                      const char *year, const char *day, const char *msec, const char *post,
                      const char *name = "ZOLKtoPDS", const char *flag = "1") {
    return {"Gulvane", server, kind, "SPACE", "M1", "E1",  instrument, vi,
            year,      day,    msec, "0",     post, "xxx", name,       flag};
  }

  // A file's existence is what makes its entry count as on line.
  static void Touch(const std::string &path) { harness::WriteFile(path, "on line\n"); }
};

TEST_F(DbasePromotion, FetchProgramArgumentsForEveryKind) {
  DataKey abc = Key("INS", "ABC");
  // The second row, marked true, is the description row; the first row's begin Msec(1, 2) appears
  // as 0102 in file names and as 3720000 in the calls.
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 2), 2004, 5, Msec(2, 0)),
                       Row("ABC", 2004, 5, 0, 2004, 6, 0, true)});
  auto job = Job({abc});
  // LIST_MUBE_TEXT adds the text description V.v3 beside the binary one.
  int count = job->BuildDBList(kEngineFlags | LIST_MUBE_TEXT, FILE_OFFLINE, 1000);
  ASSERT_EQ(5, count);
  // The KEBO entry comes first, then the descriptions dated from the start of the day, then the
  // header before its data.
  EXPECT_EQ((std::vector<std::string>{"ABC.kebo.v2", "ABC20040050000V.v3", "ABC20040050000I",
                                      "ABC20040050102H", "ABC20040050102D"}),
            Listed(*job, count));
  EXPECT_EQ(1, job->PromoteList());

  std::vector<Args> calls = harness::ReadCalls(CallLog());
  // One call per listed entry, in list order; the KEBO fetch passes zeros for the times, and the
  // description rows pass the day's start.
  std::vector<Args> expected = {
      Gulvane("alpha", "P", "INS", "ABC", "0", "0", "0", "0"),
      Gulvane("alpha", "V.v3", "INS", "ABC", "2004", "5", "0", "2"),
      Gulvane("alpha", "V", "INS", "ABC", "2004", "5", "0", "4"),
      Gulvane("alpha", "H", "INS", "ABC", "2004", "5", "3720000", "2"),
      Gulvane("alpha", "D", "INS", "ABC", "2004", "5", "3720000", "2"),
  };
  EXPECT_EQ(expected, calls);
  for (const char *file :
       {"ABC20040050000V.v3", "ABC20040050000I", "ABC20040050102H", "ABC20040050102D"})
    EXPECT_TRUE(harness::Exists(Archive() + "/" + file)) << file;
  EXPECT_TRUE(harness::Exists(KeboDir() + "/ABC.kebo.v2"));

  // Demotion removes every file that this job fetched, from both the archive and the KEBO
  // directory.
  EXPECT_EQ(1, job->DemoteAllData(0));
  EXPECT_TRUE(fs::is_empty(Archive()));
  EXPECT_TRUE(fs::is_empty(KeboDir()));
}

TEST_F(DbasePromotion, OnLineFilesAreNotListedAndDataFollowsItsHeader) {
  DataKey abc = Key("INS", "ABC");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 40)),
                       Row("ABC", 2004, 5, Msec(1, 40), 2004, 5, Msec(3, 0)),
                       Row("ABC", 2004, 5, 0, 2004, 6, 0, true)});
  // The first header is on line, so it is not listed, but its data file still is.
  Touch(Archive() + "/ABC20040050100H");
  Touch(Archive() + "/ABC20040050000I");
  auto job = Job({abc});
  int count = job->BuildDBList(kEngineFlags, FILE_OFFLINE, 1000);
  ASSERT_EQ(4, count);
  EXPECT_EQ((std::vector<std::string>{"ABC.kebo.v2", "ABC20040050100D", "ABC20040050140H",
                                      "ABC20040050140D"}),
            Listed(*job, count));
  // Entry 1 is the data of the on-line header and entry 2 the next header, showing the data kept
  // its place after the skipped header.
  EXPECT_EQ(ZOLK_DATA, job->GetEntry(1)->GetZOLKType());
  EXPECT_EQ(ZOLK_HEADER, job->GetEntry(2)->GetZOLKType());

  // Every entry, on line or not, with FILE_ANY; the text description stands in for a
  // missing binary one.
  fs::remove(Archive() + "/ABC20040050000I");
  // With the binary description gone and its text form on line, the text form is listed in its
  // place.
  Touch(Archive() + "/ABC20040050000V.v3");
  auto all = Job({abc});
  // FILE_ANY lists on-line entries as well, and the listing carries their on-line status.
  count = all->BuildDBList(LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA, FILE_ANY, 1000);
  ASSERT_EQ(5, count);
  EXPECT_EQ((std::vector<std::string>{"ABC20040050000V.v3", "ABC20040050100H", "ABC20040050100D",
                                      "ABC20040050140H", "ABC20040050140D"}),
            Listed(*all, count));
  EXPECT_EQ(FILE_ONLINE, all->GetEntry(0)->GetStatus());
  EXPECT_EQ(ZOLK_MUBE_BINARY, all->GetEntry(0)->GetZOLKType());
}

TEST_F(DbasePromotion, SearchFindsTheFirstOverlappingRowOfTheInstrumentOnly) {
  DataKey abc = Key("INS", "ABC");
  // The AB and ABCD rows also overlap the span but belong to other virtual names; a search on the
  // key prefix must not pick them up.
  WriteCatalogue(abc, {Row("AB", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0)),
                       Row("ABC", 2004, 5, Msec(0, 0), 2004, 5, Msec(1, 0)),
                       Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 35)),
                       Row("ABC", 2004, 5, Msec(1, 35), 2004, 5, Msec(1, 45)),
                       Row("ABC", 2004, 5, Msec(1, 45), 2004, 5, Msec(2, 0)),
                       Row("ABCD", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  // The row that began before the span and reaches into it comes first; the row that begins
  // exactly at the span's end is listed too (the reader opens it at the stop time), and the
  // neighbours' rows never count.
  auto job = Job({abc});
  // Without this, an empty result could start a catalogue fetch.
  job->SetAutoPromoteMeta(0);
  int count = job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000);
  EXPECT_EQ((std::vector<std::string>{"ABC20040050100H", "ABC20040050135H", "ABC20040050145H"}),
            Listed(*job, count));

  // A span that ends before that row stops the walk ahead of it.
  auto earlier = Job({abc});
  // 1:44:59.999 is one millisecond before the 0145 row's begin.
  earlier->SetETime(2004, 5, 1, 44, 59, 999);
  count = earlier->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000);
  EXPECT_EQ((std::vector<std::string>{"ABC20040050100H", "ABC20040050135H"}),
            Listed(*earlier, count));

  // A span that begins exactly at a row's begin starts at that row.
  auto exact = Job({abc});
  // The row ending exactly at 1:35 is then not listed, and the listing starts at the row that
  // begins there.
  exact->SetBTime(2004, 5, 1, 35, 0, 0);
  count = exact->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000);
  EXPECT_EQ((std::vector<std::string>{"ABC20040050135H", "ABC20040050145H"}),
            Listed(*exact, count));

  // A limit stops the walk.
  auto limited = Job({abc});
  // The count returned stops at the limit of 1 even though three rows match.
  EXPECT_EQ(1, limited->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1));
}

TEST_F(DbasePromotion, KeboEntryComesRightBeforeTheFilesOfItsSource) {
  DataKey abc = Key("INS", "ABC"), abd = Key("INS", "ABD");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0)),
                       Row("ABD", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  auto job = Job({abc, abd});
  job->SetAutoPromoteMeta(0);
  // Each source's KEBO entry is placed right before that source's files, not gathered at the
  // front.
  int count = job->BuildDBList(LIST_KEBO | LIST_HEADER, FILE_OFFLINE, 1000);
  EXPECT_EQ((std::vector<std::string>{"ABC.kebo.v2", "ABC20040050100H", "ABD.kebo.v2",
                                      "ABD20040050100H"}),
            Listed(*job, count));
  // The second source is not started once the limit is reached.
  auto limited = Job({abc, abd});
  // ABC's KEBO entry and header reach the limit of 2, so ABD's entries are never listed.
  EXPECT_EQ(2, limited->BuildDBList(LIST_KEBO | LIST_HEADER, FILE_OFFLINE, 2));
}

TEST_F(DbasePromotion, MissingRowsAreFetchedByOstrelAndListedOnTheRetry) {
  DataKey abc = Key("INS", "ABC"), empty = Key("INS", "EMPTY");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  auto job = Job({empty});
  // EMPTY has no rows, so the catalogue fetch program runs and the search is tried again; its rows
  // then list entries that begin at 0130.
  int count = job->BuildDBList(LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000);
  EXPECT_EQ((std::vector<std::string>{"EMPTY20040050130H", "EMPTY20040050130D"}),
            Listed(*job, count));
  std::vector<Args> calls = harness::ReadCalls(CallLog());
  ASSERT_EQ(1u, calls.size());
  // Ostrel gets the server, the span as year:day:hour:minute:second text, and the source's keys.
  EXPECT_EQ((Args{"Ostrel", "alpha", "2004:005:01:30:00", "2004:005:01:45:00", "SPACE", "M1", "E1",
                  "INS", "EMPTY"}),
            calls[0]);
  // The other instrument's rows were kept by the fetch.
  auto other = Job({abc});
  // ABC's row written before the fetch is still found.
  EXPECT_EQ(1, other->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
}

TEST_F(DbasePromotion, MissingCatalogueFilesAreFetchedThenOpened) {
  DataKey solo = Key("SOLO", "S1");
  // The catalogue files themselves are missing; one fetch both creates them and fills them.
  RemoveCatalogue(solo);
  auto job = Job({solo});
  int count = job->BuildDBList(LIST_MUBE_BINARY | LIST_HEADER, FILE_OFFLINE, 1000);
  EXPECT_EQ((std::vector<std::string>{"S120040050130I", "S120040050130H"}), Listed(*job, count));
  EXPECT_EQ(1u, harness::ReadCalls(CallLog()).size());
}

// A search that still finds nothing after the catalogue data were fetched walks on from where
// it stopped and lets the rows decide; the source's other kinds are searched all the same. Only
// a fetch that fails (or is not made) ends the source's listing with "No data available".
TEST_F(DbasePromotion, NoRowsAfterTheFetchListsNothingButTheOtherKindsAreSearched) {
  DataKey abc = Key("INS", "ABC"), empty = Key("INS", "EMPTY"), fresh = Key("INS", "FRESH");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0)),
                       Row("ABC", 2004, 5, 0, 2004, 6, 0, true),
                       Row("FRESH", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0)),
                       Row("FRESH", 2004, 5, Msec(2, 0), 2004, 5, Msec(3, 0), true)});
  setenv("OSTREL_ROWS", "none", 1);
  struct Case {
    const char *title;
    DataKey key;
    bool ostrelFails;
    std::vector<std::string> listed;
    size_t fetches;       // runs of the catalogue fetch program
    bool noDataReported;  // "No data available for : <name>"
  };
  // EMPTY fetches once for the description kind and once for the header kind; FRESH's description
  // row begins at 0200, after the span, so only its header kind finds rows.
  const Case cases[] = {
      {"no row of either kind: each kind fetched once", empty, false, {}, 2, false},
      {"the description's row begins after the span; the header is listed",
       fresh,
       false,
       {"FRESH20040050100H", "FRESH20040050100D"},
       1,
       false},
      {"the fetch fails: the header kind is skipped", fresh, true, {}, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    // A fresh call log per case, so the fetch count is this case's alone.
    fs::remove(CallLog());
    if (c.ostrelFails)
      setenv("OSTREL_FAIL_SERVERS", "*", 1);
    else
      unsetenv("OSTREL_FAIL_SERVERS");
    auto job = Job({c.key});
    testing::internal::CaptureStderr();
    int count = job->BuildDBList(LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.listed, Listed(*job, count));
    EXPECT_EQ(c.fetches, harness::ReadCalls(CallLog()).size());
    EXPECT_EQ(c.noDataReported, err.find("No data available for : ") != std::string::npos) << err;
    // Finding no rows is never reported as a database error.
    EXPECT_EQ(std::string::npos, err.find("Error with database!")) << err;
  }

  // With auto meta off nothing is fetched at all.
  unsetenv("OSTREL_FAIL_SERVERS");
  fs::remove(CallLog());
  auto quiet = Job({empty});
  // With auto meta off, no fetch is made, and the source's listing ends with the no-data message
  // kept as the job's last error.
  quiet->SetAutoPromoteMeta(0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, quiet->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ("No data available for : EMPTY", quiet->GetLastError());
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty());
}

TEST_F(DbasePromotion, AFailedSourceDoesNotSkipTheSourcesAfterIt) {
  DataKey abc = Key("INS", "ABC"), empty = Key("INS", "EMPTY");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  setenv("OSTREL_FAIL_SERVERS", "*", 1);
  auto job = Job({empty, abc});
  testing::internal::CaptureStderr();
  // EMPTY's fetch fails and EMPTY lists nothing, yet ABC, the next source, is still listed.
  int count = job->BuildDBList(LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ((std::vector<std::string>{"ABC20040050100H", "ABC20040050100D"}), Listed(*job, count));
}

TEST_F(DbasePromotion, TwoServersTheFirstFailingWithTheDisplaysLinesInOrder) {
  DataKey va = Key("TWO", "VA");
  WriteCatalogue(va, {Row("VA", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  setenv("GULVANE_FAIL_SERVERS", "down", 1);
  auto job = Job({va});
  // With the status display on, every attempt is printed on stdout and reported to the display.
  job->SetXStatus(1);
  ASSERT_EQ(2, job->BuildDBList(LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000));
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, job->PromoteList());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(
      "Promoting VA20040050100H from down...\nPromoting VA20040050100H from up...\n"
      "Promoting VA20040050100D from up...\n",
      out);

  std::vector<Args> calls = harness::ReadCalls(CallLog());
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("down", calls[0][1]);
  EXPECT_EQ("up", calls[1][1]);
  EXPECT_EQ("up", calls[2][1]);  // the next entry starts at the server that worked

  ASSERT_TRUE(harness::WaitForLine(DisplayLog(), "List - ", 10));
  char pid[16];
  // The display's lines carry the process id right-aligned in 8 columns.
  std::snprintf(pid, sizeof pid, "%8ld", static_cast<long>(getpid()));
  std::string p = pid;
  // PercentSetup gives the entry count; each attempt gets a + line, then a - line ending in E for
  // failed or C for completed; PercentDec follows each entry once it is done.
  std::vector<std::string> expected = {
      "PercentSetup   2",
      "List + " + p + "   0 P - VA20040050100H from down",
      "List - " + p + "   0 E - VA20040050100H from down",
      "List + " + p + "   0 P - VA20040050100H from up",
      "List - " + p + "   0 C - VA20040050100H from up",
      "PercentDec",
      "List + " + p + "   1 P - VA20040050100D from up",
      "List - " + p + "   1 C - VA20040050100D from up",
      "PercentDec",
  };
  ASSERT_TRUE(harness::WaitForLine(DisplayLog(), "1 C - VA20040050100D", 10));
  ASSERT_TRUE(harness::WaitForLine(DisplayLog(), "PercentDec", 10));
  std::vector<std::string> lines;
  // Polls up to 200 times at 20 ms, about 4 s, until all 9 lines are in the log.
  for (int wait = 0; wait < 200 && (lines = harness::ReadLines(DisplayLog())).size() < 9; ++wait)
    usleep(20000);
  EXPECT_EQ(expected, lines);
}

TEST_F(DbasePromotion, ASourceWithoutServersFetchesNothing) {
  DataKey vn = Key("NOSRV", "VN"), abc = Key("INS", "ABC");
  WriteCatalogue(vn, {Row("VN", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  auto job = Job({vn, abc});
  // Both entries list, since listing needs only the catalogue; the missing server is found when
  // promoting.
  ASSERT_EQ(2, job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
  // Promotion stops at VN's entry, so ABC's entry, which follows it, is never fetched.
  EXPECT_EQ(0, job->PromoteList());
  EXPECT_STREQ("Config files do not have a server defined for VN!", job->GetLastError());
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty());  // ABC's entry is not tried either
}

TEST_F(DbasePromotion, DemotionRemovesOnlyWhatThisJobFetched) {
  DataKey abc = Key("INS", "ABC");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(1, 35)),
                       Row("ABC", 2004, 5, Msec(1, 35), 2004, 5, Msec(1, 40)),
                       Row("ABC", 2004, 5, Msec(1, 40), 2004, 5, Msec(1, 45))});
  std::string onLine = Archive() + "/ABC20040050135H";
  // This header was on line before the job ran, so the job did not fetch it and must never remove
  // it.
  Touch(onLine);
  // The store holds the first header only: the second fetch fails, the third is not tried.
  std::string store = Root() + "/store";
  fs::create_directories(store);
  Touch(store + "/ABC20040050100H");
  setenv("GULVANE_STORE", store.c_str(), 1);
  auto job = Job({abc});
  // FILE_ANY lists the on-line header too, so three entries are listed.
  ASSERT_EQ(3, job->BuildDBList(LIST_HEADER, FILE_ANY, 1000));
  testing::internal::CaptureStdout();
  // The second fetch fails and promotion stops there, so the third is not tried.
  EXPECT_EQ(0, job->PromoteList());
  testing::internal::GetCapturedStdout();
  // Meanwhile another job brings the third file on line.
  std::string notOurs = Archive() + "/ABC20040050140H";
  Touch(notOurs);

  // Only the one header this job fetched is removed.
  EXPECT_EQ(1, job->DemoteAllData(0));
  EXPECT_FALSE(harness::Exists(Archive() + "/ABC20040050100H"));
  EXPECT_TRUE(harness::Exists(onLine));
  EXPECT_TRUE(harness::Exists(notOurs));

  // A file already gone counts as removed, and something put in a fetched file's place is not
  // what was fetched: it is left alone, and the files after it are removed all the same.
  auto again = Job({abc});
  fs::remove(notOurs);
  fs::remove(onLine);
  ASSERT_EQ(3, again->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
  fs::remove_all(store);
  unsetenv("GULVANE_STORE");
  EXPECT_EQ(1, again->PromoteList());
  // A file removed before demotion still counts as removed, so demotion answers 1.
  fs::remove(Archive() + "/ABC20040050100H");
  fs::remove(onLine);
  // A directory where a fetched file stood is not what was fetched, so it stays.
  fs::create_directories(onLine + "/in the way");
  EXPECT_EQ(1, again->DemoteAllData(0));
  EXPECT_TRUE(fs::is_directory(onLine + "/in the way"));
  EXPECT_FALSE(harness::Exists(notOurs));
}

TEST_F(DbasePromotion, AFailedRemovalIsReportedAndLeavesTheFileMarkedForALaterJob) {
  DataKey abc = Key("INS", "ABC");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  auto job = Job({abc});
  // A header and the KEBO file, each fetched below.
  ASSERT_EQ(2, job->BuildDBList(LIST_HEADER | LIST_KEBO, FILE_OFFLINE, 1000));
  testing::internal::CaptureStdout();
  ASSERT_EQ(1, job->PromoteList());
  testing::internal::GetCapturedStdout();
  if (!harness::SetImmutable(Archive(), true))
    GTEST_SKIP() << "the archive cannot be made immutable";
  // The archive is immutable, so removing the header fails and demotion answers 0.
  const int answer = job->DemoteAllData(0);
  harness::SetImmutable(Archive(), false);
  EXPECT_EQ(0, answer);
  EXPECT_TRUE(fs::is_empty(KeboDir()));  // the other removal is made all the same
  EXPECT_TRUE(harness::Exists(Archive() + "/ABC20040050100H"));
  // The hidden .fetched mark beside the file stays too, so a later job knows that it was fetched.
  EXPECT_TRUE(harness::Exists(Archive() + "/.ABC20040050100H.fetched"));

  auto later = Job({abc});
  // The header is on line now, so the later job lists nothing, yet it still finds the file through
  // the mark.
  EXPECT_EQ(0, later->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
  EXPECT_EQ(1, later->DemoteAllData(0));
  EXPECT_TRUE(fs::is_empty(Archive()));
}

TEST_F(DbasePromotion, PlainFunctionInterface) {
  DataKey abc = Key("INS", "ABC");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0)),
                       Row("ABC", 2004, 5, 0, 2004, 6, 0, true)});
  // The job spans 1:30 to 1:45 on day 5 of 2004 and is named "Batch", which reaches the fetch
  // program's argument list.
  void *job = pro_InitPromoteNamed(2004, 5, Msec(1, 30), 2004, 5, Msec(1, 45), 0, "Batch", 0);
  pro_AddSource(job, abc);
  // A zero source adds no fetch; the four calls all belong to ABC's entries.
  pro_AddSource(job, 0);
  EXPECT_EQ(1, pro_NeedToPromote(job));
  EXPECT_EQ(1, pro_PromoteAll(job));
  std::vector<Args> calls = harness::ReadCalls(CallLog());
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("Batch", calls[0][14]);
  EXPECT_EQ("0", calls[0][15]);
  // pro_DemoteAll answers 0 when all went well and 1 when a removal failed, the reverse of
  // DemoteAllData.
  EXPECT_EQ(0, pro_DemoteAll(job));  // 0: nothing failed
  EXPECT_TRUE(fs::is_empty(Archive()));
  pro_FreePromote(job);

  // A removal that fails answers 1.
  void *blocked = pro_InitPromoteNamed(2004, 5, Msec(1, 30), 2004, 5, Msec(1, 45), 0, "Batch", 0);
  pro_AddSource(blocked, abc);
  ASSERT_EQ(1, pro_NeedToPromote(blocked));
  ASSERT_EQ(1, pro_PromoteAll(blocked));
  // Only where the archive can be made immutable; otherwise that part of the check is left out.
  if (harness::SetImmutable(Archive(), true)) {
    EXPECT_EQ(1, pro_DemoteAll(blocked));
    harness::SetImmutable(Archive(), false);
    EXPECT_TRUE(harness::Exists(Archive() + "/ABC20040050100H"));
  }
  pro_FreePromote(blocked);
  // A later job using the file removes it, as its mark names it.
  void *later = pro_InitPromoteNamed(2004, 5, Msec(1, 30), 2004, 5, Msec(1, 45), 0, "Batch", 0);
  pro_AddSource(later, abc);
  pro_NeedToPromote(later);  // lists the job's files, the header on line among them
  EXPECT_EQ(0, pro_DemoteAll(later));
  EXPECT_TRUE(fs::is_empty(Archive()));
  pro_FreePromote(later);

  // A null job answers 0 and freeing it does nothing.
  EXPECT_EQ(0, pro_NeedToPromote(nullptr));
  EXPECT_EQ(0, pro_PromoteAll(nullptr));
  EXPECT_EQ(0, pro_DemoteAll(nullptr));
  pro_FreePromote(nullptr);

  // The KEBO cache's fetch: the file stays; a second call finds it on line.
  EXPECT_EQ(1, pro_PromoteKEBO(abc));
  EXPECT_TRUE(harness::Exists(KeboDir() + "/ABC.kebo.v2"));
  // The KEBO file is on line now, so nothing is fetched and the call answers 0.
  EXPECT_EQ(0, pro_PromoteKEBO(abc));
  // pro_PromoteMUBE fetches the binary description, dated from the start of the day.
  EXPECT_EQ(1, pro_PromoteMUBE(abc, 2004, 5, Msec(1, 30), 2004, 5, Msec(1, 45)));
  EXPECT_TRUE(harness::Exists(Archive() + "/ABC20040050000I"));
}

TEST_F(DbasePromotion, NamesWithBlanksQuotesAndSemicolonsReachTheProgramUnchanged) {
  // The virtual name holds a blank, a quote and a semicolon.
  DataKey odd = Key("ODD", "K 'a;b");
  ASSERT_NE(0u, odd);
  std::string name = "job \"q\" 'a' ; touch " + Root() + "/pwned2 $(id)";
  auto job = Job({odd}, name.c_str());
  ASSERT_EQ(1, job->BuildDBList(LIST_KEBO, FILE_OFFLINE, 1000));
  EXPECT_EQ(1, job->PromoteList());
  std::vector<Args> calls = harness::ReadCalls(CallLog());
  ASSERT_EQ(1u, calls.size());
  std::string server = "srv 'x'; touch " + Root() + "/pwned";
  // The program name and the server also hold blanks, quotes and semicolons; every argument must
  // arrive as one whole string, so the commands inside the strings never run.
  EXPECT_EQ((Args{"Gul vane", server, "P", "SPACE", "M1", "E1", "ODD", "K 'a;b", "0", "0", "0", "0",
                  "0", "xxx", name, "1"}),
            calls[0]);
  EXPECT_TRUE(harness::Exists(KeboDir() + "/K 'a;b.kebo.v2"));
  EXPECT_FALSE(harness::Exists(Root() + "/pwned"));
  EXPECT_FALSE(harness::Exists(Root() + "/pwned2"));
}

TEST_F(DbasePromotion, AnEntryWithoutAFileNameIsNeitherFetchedNorRemoved) {
  DataKey np = Key("NOPOST", "NP");
  // The NOPOST source has no PostTimePath, so its entries get no file name.
  WriteCatalogue(np, {Row("NP", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  auto job = Job({np});
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, job->BuildDBList(LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("Database not configured for PostTimePath")) << err;
  EXPECT_NE(std::string::npos, err.find("PostTimePath for this project is not in the DB.cfg!"));
  // The job name, the missing setting and each nameless entry are all reported on stderr.
  EXPECT_NE(std::string::npos, err.find("has no name and is not promoted")) << err;
  EXPECT_EQ(1, job->PromoteList());
  // Promotion and demotion pass over entries without names, answer success, and run no program.
  EXPECT_EQ(1, job->DemoteAllData(1));
  EXPECT_TRUE(harness::ReadCalls(CallLog()).empty());
}

TEST_F(DbasePromotion, EntryNamesForEveryKindOfFile) {
  DataKey abc = Key("INS", "ABC");
  const std::string home = Root() + "/home";
  struct KeboCase {
    shareFileStatusType share;
    int answer;
    std::string name;
  } keboCases[] = {
      {SHARE_KEBO_PATH, 1, KeboDir() + "/ABC.kebo.v2"},
      {SHARE_ORMAK_HOME, 1, home + "/QVT/ABC.kebo.v2"},
      {SHARE_HOME, 1, Root() + "/userhome/QVT/ABC.kebo.v2"},
      {7, -1, ""},
  };
  for (const KeboCase &c : keboCases) {
    Entry e;
    EXPECT_EQ(c.answer, e.MakeKEBOEntry(abc, c.share)) << c.share;
    EXPECT_EQ(c.name, e.GetFName() ? e.GetFName() : "") << c.share;
    if (c.answer == 1) {
      EXPECT_EQ(ZOLK_KEBO, e.GetZOLKType());
      EXPECT_EQ(c.share, e.GetShareStatus());
      EXPECT_EQ(FILE_OFFLINE, e.GetStatus());
      EXPECT_STREQ("ABC", e.GetVInst());
    }
  }
  Entry bare;
  // MakeKEBOEntryName gives the bare file name without a directory.
  EXPECT_EQ(1, bare.MakeKEBOEntryName(abc, SHARE_HOME));
  EXPECT_STREQ("ABC.kebo.v2", bare.GetFName());

  Entry qvt, refused;
  EXPECT_EQ(1, qvt.MakeQVTEntry("x.qvt", SHARE_ORMAK_HOME));
  EXPECT_EQ(home + "/QVT/x.qvt", qvt.GetFName());
  EXPECT_EQ(ZOLK_QVT, qvt.GetZOLKType());
  EXPECT_EQ(FILE_ONLINE, qvt.GetOldStatus());
  testing::internal::CaptureStderr();
  // QVT entries accept only the share values that have a QVT directory; SHARE_KEBO_PATH is refused
  // with a message on stderr and leaves no name.
  EXPECT_EQ(-1, refused.MakeQVTEntry("x.qvt", SHARE_KEBO_PATH));
  EXPECT_EQ("Illegal call to MakeQVTEntry!\n", testing::internal::GetCapturedStderr());
  EXPECT_EQ(nullptr, refused.GetFName());

  // A binary description switches to its text form when only that one is on line.
  Entry mube;
  mube.SetSource(abc);
  mube.SetVirtualName("ABC");
  mube.SetBTime(2004, 5, Msec(1, 2));
  mube.FillEntry(ZOLK_MUBE_BINARY);
  EXPECT_EQ(Archive() + "/ABC20040050102I", mube.GetFName());
  // The binary description's post-processing code '4' matches the "4" that its fetch call passes.
  EXPECT_EQ('4', mube.GetPostProc());
  Touch(Archive() + "/ABC20040050102V.v3");
  // CheckMUBEEntry switches to the text form when only that one is on line and switches back once
  // the binary one is.
  mube.CheckMUBEEntry();
  EXPECT_EQ(Archive() + "/ABC20040050102V.v3", mube.GetFName());
  EXPECT_EQ(FILE_ONLINE, mube.GetStatus());
  fs::remove(Archive() + "/ABC20040050102V.v3");
  Touch(Archive() + "/ABC20040050102I");
  mube.CheckMUBEEntry();
  EXPECT_EQ(Archive() + "/ABC20040050102I", mube.GetFName());

  // The partner of a header has its own status; a bare name has no on-line test.
  Entry header;
  header.SetSource(abc);
  header.SetVirtualName("ABC");
  header.SetBTime(2004, 5, Msec(1, 2));
  header.FillEntry(ZOLK_HEADER_AND_DATA);
  Touch(Archive() + "/ABC20040050102D");
  // ConvertEntry turns the header-and-data entry into its header and answers a new data entry that
  // the caller owns.
  std::unique_ptr<Entry> data(header.ConvertEntry());
  EXPECT_EQ(ZOLK_HEADER, header.GetZOLKType());
  EXPECT_EQ(ZOLK_DATA, data->GetZOLKType());
  EXPECT_EQ(Archive() + "/ABC20040050102D", data->GetFName());
  EXPECT_EQ(FILE_OFFLINE, header.GetStatus());
  EXPECT_EQ(FILE_ONLINE, data->GetStatus());
  EXPECT_EQ(FILE_ONLINE, data->GetOldStatus());
  // The data entry gets its own copy of the begin time: equal in value, but a different object.
  EXPECT_EQ(0, data->GetBegTime()->CompareWith(header.GetBegTime()));
  EXPECT_NE(data->GetBegTime(), header.GetBegTime());
  Entry named;
  named.SetVirtualName("ABC");
  named.SetBTime(2004, 5, Msec(1, 2));
  // FillEntryName builds the name without the archive directory and without any on-line check.
  named.FillEntryName(ZOLK_DATA);
  EXPECT_STREQ("ABC20040050102D", named.GetFName());
  EXPECT_EQ(FILE_OFFLINE, named.GetStatus());
}

TEST_F(DbasePromotion, SourcesByNames) {
  DataKey abc = Key("INS", "ABC");
  WriteCatalogue(abc, {Row("ABC", 2004, 5, Msec(1, 0), 2004, 5, Msec(2, 0))});
  auto job = Job({});
  // The same source added once by names and once by key still lists its header only once.
  job->AddSource("SPACE", "M1", "E1", "INS", "ABC");
  job->AddSource(abc);
  EXPECT_EQ(1, job->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));

  // The dBase catalogue cannot take new names: reported, nothing added.
  auto unknown = Job({});
  testing::internal::CaptureStderr();
  // Names that the catalogue does not know cannot be added; the error goes to stderr and starts
  // the job's last error.
  unknown->AddSource("SPACE", "M1", "E1", "INS", "NOPE");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("failed to insert SPACE, M1, E1, INS, NOPE")) << err;
  EXPECT_EQ(0,
            std::string(unknown->GetLastError())
                .find("failed to insert SPACE, M1, E1, INS, NOPE\nPromote::AddSource - error: "));
  testing::internal::CaptureStderr();
  // With no source added, listing fails with -1.
  EXPECT_EQ(-1, unknown->BuildDBList(LIST_HEADER, FILE_OFFLINE, 1000));
  testing::internal::GetCapturedStderr();
}

TEST_F(DbasePromotion, ListingWithoutASourceFails) {
  // A job built directly, with no source.
  Promote job("ZOLKtoPDS", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, job.BuildDBList(kEngineFlags, FILE_OFFLINE, 1000));
  EXPECT_EQ("Karsk/BuildDBList: Invalid source!\n", testing::internal::GetCapturedStderr());
  // With no source there is no meta fetch to make, so PromoteMeta answers 0.
  EXPECT_EQ(0, job.PromoteMeta());
  // Nothing listed: the display is told so, and nothing fails.
  EXPECT_EQ(1, job.PromoteList());
  EXPECT_TRUE(harness::WaitForLine(DisplayLog(), "PercentSetup   0", 10));
  // Asking for an entry that does not exist stops the program at the index check.
  EXPECT_DEATH(job.GetEntry(0), "whichEntry < _entryList.size");
}

}  // namespace
