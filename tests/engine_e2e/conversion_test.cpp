// Conversions end to end through the program: the products of small conversions compared byte
// for byte with golden files, and the rules the rows, the passes and the label follow.
//
// The golden files in golden/ were written by the program and then checked by hand, line by
// line, against the product formats: every table row's fields, quotes, "%13.6e" values, empty
// fields and CR LF; every label line, its keyword padding, its breaking and the SPREADSHEET
// object's numbers against the table (third_party_test.cpp reads the same products with a PVL
// parser and Python's csv module). PRODUCT_CREATION_TIME is masked before comparing. To write
// them again after a deliberate change, run this test with ZOLK_UPDATE_GOLDEN=1 and review the
// difference.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/traced_program.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

const char kJobStart[] = "2004005 03 07 30";
const long kJobStartSeconds = 3 * 3600 + 7 * 60 + 30;

std::string Golden(const std::string &name) {
  return std::string(std::getenv("ZOLK_SOURCE_DIR")) + "/tests/engine_e2e/golden/" + name;
}

// Compares a product file with its golden file (creation time masked), or writes the golden
// file when ZOLK_UPDATE_GOLDEN is set.
void ExpectGolden(const Installation &installation, const std::string &product,
                  const std::string &golden) {
  const std::string text = MaskCreationTime(installation.WorkFile(product));
  if (std::getenv("ZOLK_UPDATE_GOLDEN")) {
    std::ofstream(Golden(golden), std::ios::binary) << text;
    return;
  }
  std::ifstream in(Golden(golden), std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(text, expected.str()) << product << " differs from " << golden;
}

JobFileDesc FullJob() {
  JobFileDesc job =
      Job("ABC", kJobStart, kJobStartSeconds, "2004005 04 00 00", 4 * 3600,
          {JobSensorItem(0, -1, kCalibrationRows), JobSensorItem(1, -1, kCalibrationRows)});
  job.labels.instrumentHostName = "Long Range Interplanetary Observatory Of The Outer Planets 6";
  job.labels.dataSetId = "sc-e1-ins-2-abc-v1.0";
  job.labels.note = "$FILE_NAME covers $START_TIME\nto $STOP_TIME (orbit $ORB_NO).\n";
  job.labels.description = "Electron and ion fluxes.\n\nBetween $START_TIME and $STOP_TIME.";
  return job;
}

TEST(GoldenProducts, QualityColumnModeDataCalibrationPlaceholdersAndALongHostName) {
  Installation installation;
  SourceOptions options;
  options.modes = true;
  options.calibration = true;
  Source source = RegularSource(options, 3, Msec(3, 7, 30), 10000);
  installation.Write(source);
  const RunResult run = installation.Convert("full.Z2P", FullJob());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "The file ABC20040050307E_FLUS01.CSV has been generated.\n");
  ExpectGolden(installation, "ABC20040050307E_FLUS01.CSV", "full.CSV");
  ExpectGolden(installation, "ABC20040050307E_FLUS01.LBL", "full.LBL");
}

TEST(GoldenProducts, WithoutQualityColumnAMissingLastValueLeavesTheLastFieldEmpty) {
  Installation installation;
  SourceOptions options;
  options.quality = false;
  Source source = RegularSource(options, 2, Msec(3, 7, 30), 10000);
  // The second record's last step of sensor 0 is the fill value.
  source.files[0] = SpanFile(options, 0, Msec(24, 0) - 1);
  const int32_t header = source.files[0].files.AddHeader(Header(options));
  source.files[0].files.AddRecord(Record(options, Msec(3, 7, 30), header, 0, 0, 1));
  source.files[0].files.AddRecord(Record(options, Msec(3, 7, 40), header, 1, 0, 3));
  source.files[0].files.EndWithMarker(ZOLK_NEXT_FILE_OFFSET);
  installation.Write(source);
  const RunResult run = installation.Convert(
      "plain.Z2P",
      Job("ABC", kJobStart, kJobStartSeconds, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  ExpectGolden(installation, "ABC20040050307E_FLUS01.CSV", "plain.CSV");
  ExpectGolden(installation, "ABC20040050307E_FLUS01.LBL", "plain.LBL");
}

// The kind labels and names of a table's rows, "KIND name" each.
std::vector<std::string> RowKinds(const std::string &table) {
  std::vector<std::string> kinds;
  for (const std::string &row : TableRows(table)) {
    const std::vector<std::string> fields = RowFields(row);
    kinds.push_back(fields.at(2) + " " + fields.at(4));
  }
  return kinds;
}

// The begin times of a table's rows of one kind label.
std::vector<std::string> BeginsOf(const std::string &table, const std::string &kind) {
  std::vector<std::string> begins;
  for (const std::string &row : TableRows(table)) {
    const std::vector<std::string> fields = RowFields(row);
    if (fields.at(2) == "\"" + kind + "\"") begins.push_back(fields.at(0));
  }
  return begins;
}

// The only product table in the work directory ("" when there is none, a failure when more).
std::string OnlyTable(const Installation &installation, std::string *name = nullptr) {
  std::string found;
  for (const auto &entry : fs::directory_iterator(installation.Work())) {
    if (entry.path().extension() != ".CSV") continue;
    EXPECT_TRUE(found.empty()) << "more than one table: " << entry.path();
    found = entry.path().filename();
  }
  if (name) *name = found;
  return found.empty() ? "" : installation.WorkFile(found);
}

int ProductFiles(const Installation &installation) {
  int count = 0;
  for (const auto &entry : fs::directory_iterator(installation.Work()))
    if (entry.path().extension() == ".CSV" || entry.path().extension() == ".LBL") ++count;
  return count;
}

// A day of records ten minutes apart across two files joined by NEXT_FILE; the job runs from
// 00:00 to 18:00:00, the begin of a record, which is still written; the next one is not.
TEST(Passes, ADayAcrossTwoFilesEndsAtTheStopTimeInclusive) {
  Installation installation;
  SourceOptions options;
  installation.Write(RegularSource(options, 144, 0, Msec(0, 10), 2));
  const RunResult run =
      installation.Convert("day.Z2P", Job("ABC", "2004005 00 00 00", 0, "2004005 18 00 00",
                                          18 * 3600, {JobSensorItem(0), JobSensorItem(1)}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string name;
  const std::string table = OnlyTable(installation, &name);
  EXPECT_EQ(name, "ABC20040050000E_FLUS01.CSV");
  const std::vector<std::string> begins = BeginsOf(table, "SENSOR");
  ASSERT_EQ(begins.size(), 2u * 109);  // 00:00 to 18:00 inclusive, two items each
  EXPECT_EQ(begins.front(), "2004-005T00:00:00.000");
  EXPECT_EQ(begins[142], "2004-005T11:50:00.000");  // the first file's last record
  EXPECT_EQ(begins[144], "2004-005T12:00:00.000");  // the second file's first record
  EXPECT_EQ(begins.back(), "2004-005T18:00:00.000");
  const std::string label = installation.WorkFile("ABC20040050000E_FLUS01.LBL");
  EXPECT_EQ(LabelValues(label, "FILE_RECORDS"), std::vector<std::string>{"218"});
  EXPECT_EQ(LabelValues(label, "ROWS"), std::vector<std::string>{"218"});
  EXPECT_EQ(LabelValues(label, "STOP_TIME"), std::vector<std::string>{"2004-005T18:00:01.000"});
}

// A source that ends with a loss of signal and no further catalogue entry: the passes end
// cleanly after the last record.
TEST(Passes, ALossOfSignalOnTheLastFileEndsThePasses) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 5, Msec(1, 0), 60000, 1, ZOLK_LOS_OFFSET));
  const RunResult run = installation.Convert(
      "los.Z2P",
      Job("ABC", "2004005 00 00 00", 0, "2004005 23 00 00", 23 * 3600, {JobSensorItem(0)}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(BeginsOf(OnlyTable(installation), "SENSOR").size(), 5u);
}

// A span whose next file holds nothing but its end marker (the signal lost, or the data going
// on in yet another file, from the file's start): the data end there, and the product holds
// what came before it.
TEST(Passes, ANextFileOfNothingButItsEndMarkerEndsTheData) {
  for (int32_t marker : {ZOLK_LOS_OFFSET, ZOLK_NEXT_FILE_OFFSET}) {
    SCOPED_TRACE(marker);
    Installation installation;
    SourceOptions options;
    Source source = RegularSource(options, 3, Msec(3, 0), 60000);
    source.files[0].end.msec = Msec(3, 2, 1);  // the end of its last sample
    source.files.push_back(MarkerOnlyFile(options, Msec(3, 2, 1), Msec(24, 0) - 1, marker));
    installation.Write(source);
    const RunResult run = installation.Convert(
        "marker.Z2P",
        Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "The file ABC20040050300E_FLUS01.CSV has been generated.\n");
    EXPECT_EQ(BeginsOf(OnlyTable(installation), "SENSOR"),
              (std::vector<std::string>{"2004-005T03:00:00.000", "2004-005T03:01:00.000",
                                        "2004-005T03:02:00.000"}));
  }
}

TEST(Passes, AFirstRecordAfterTheStopWritesNothing) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 3, Msec(5, 0), 60000));
  const RunResult run = installation.Convert(
      "late.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "No data was processed for the time period selected; therefore, no file was "
            "generated.\n");
  EXPECT_EQ(ProductFiles(installation), 0);
}

// The range starts the second before the description's first second (its span starts at
// 00:00 of the day, the first record a minute later): the description the catalogue lists for
// the range answers for it.
TEST(Passes, ARangeStartingBeforeTheDescriptionsSpanWritesTheDaysRows) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 4, Msec(0, 1), 60000));
  const RunResult run = installation.Convert(
      "early.Z2P",
      Job("ABC", "2004004 23 59 59", 86399, "2004005 23 59 59", 86399, {JobSensorItem(0)}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(BeginsOf(OnlyTable(installation), "SENSOR").size(), 4u);
}

// The catalogue has no entry for the range and the meta fetch program finds none either.
TEST(Failures, ARangeWithoutCatalogueEntryEndsWithItsMessageAndStatus255) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 3, Msec(5, 0), 60000));
  const RunResult run = installation.Convert(
      "empty.Z2P",
      Job("ABC", "2004100 03 00 00", 3 * 3600, "2004100 04 00 00", 4 * 3600, {JobSensorItem(0)}),
      {{"OSTREL_FAIL_SERVERS", "*"}});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "empty.Z2P  Database code : No data found in database.\n\n");
  EXPECT_EQ(ProductFiles(installation), 0);
}

// A path the configuration makes (the catalogue files' stem, the archive directory over the
// dBase and the SQLite catalogue) at the longest it may be (255 characters) and one character
// past it: the first converts, the second fails with a message that names the path and its
// limit, not a bare status code nor a missing item. The directory above goes by a long name, a
// link to the installation's.
TEST(Failures, AConfiguredPathPastItsLimitFailsNamingThePath) {
  const struct {
    const char *directory;  // below the installation's root
    const char *below;      // what the configuration appends to it
    const char *files;      // as the message names them
    const char *backEnd;    // ORMAK_DB_TYPE ("" the dBase catalogue)
  } cases[] = {{"db", "/SPACE/M1/E1/Database/INS", "catalogue files", ""},
               {"post", "/SPACE/M1/E1/INS", "archive's files", ""},
               {"post", "/SPACE/M1/E1/INS", "archive's files", "SQLite"}};
  for (const auto &c : cases) {
    Installation installation;
    installation.Write(RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000));
    const fs::path data = installation.root() / "data";
    if (*c.backEnd) {
      SqlCatalogue catalogue;
      catalogue.entries = installation.Entries();
      fs::create_directories(data);
      WriteSqliteCatalogue(SqliteCatalogueFile(data), catalogue);
    }
    const std::string dbCfg = FileText(installation.root() / "config" / "DB.cfg");
    const std::string root = installation.root().string() + "/";
    const std::string below = c.below;
    for (size_t length : {255u, 256u}) {
      SCOPED_TRACE(std::string(c.files) + " " + c.backEnd + ", " + std::to_string(length) +
                   " characters");
      const fs::path linked = root + std::string(length - root.size() - below.size(), 'd');
      fs::create_directory_symlink(installation.root() / c.directory, linked);
      std::ofstream(installation.root() / "config" / "DB.cfg", std::ios::binary)
          << std::regex_replace(dbCfg, std::regex(root + c.directory + "\\b"), linked.string());
      const RunResult run = installation.Convert(
          "long.Z2P", ShortJob(),
          {{"ORMAK_DB_TYPE", c.backEnd}, {"ORMAK_DATA", *c.backEnd ? data.string() : ""}});
      fs::remove(linked);
      if (length == 255) {
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(ProductFiles(installation), 2);
        for (const char *product : {"ABC20040050300E_FLUS01.CSV", "ABC20040050300E_FLUS01.LBL"})
          fs::remove(installation.Work() / product);
        continue;
      }
      EXPECT_EQ(run.status, 255);
      EXPECT_EQ(run.out, "long.Z2P  DB_ERROR: ERROR - dbZOLKGetFile - The path of the " +
                             std::string(c.files) + " of ABC is longer than 255 characters: " +
                             linked.string() + below + "!.\n\n");
      EXPECT_EQ(ProductFiles(installation), 0);
    }
  }
}

// A record cut short after two good ones: the reader's error ends the conversion after the
// first passes were written, and neither table nor label is left.
TEST(Failures, AFatalErrorMidWayLeavesNoProduct) {
  Installation installation;
  SourceOptions options;
  Source source = RegularSource(options, 2, Msec(3, 0), 60000, 1, 0);
  source.files[0].files.AddDataBytes(std::string(12, '\x01'));
  installation.Write(source);
  const RunResult run = installation.Convert(
      "cut.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  EXPECT_EQ(run.status, 255) << run.out;
  EXPECT_NE(run.out.find("cut.Z2P  "), std::string::npos) << run.out;
  EXPECT_EQ(NamesIn(installation.Work()), std::set<std::string>{"cut.Z2P"});
}

// A product of the first record; then a run of the same name over the whole range that writes
// passes and fails at the record cut short: the older product stays byte for byte, and nothing
// else is left.
TEST(Failures, AFailedRunOverAnExistingProductLeavesItAsItWas) {
  Installation installation;
  Source source = RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000, 1, 0);
  source.files[0].files.AddDataBytes(std::string(12, '\x01'));
  installation.Write(source);
  const auto job = [](const std::string &stopText, long stopSeconds) {
    return Job("ABC", "2004005 03 00 00", 3 * 3600, stopText, stopSeconds, {JobSensorItem(0)});
  };
  const RunResult first = installation.Convert("old.Z2P", job("2004005 03 00 30", 3 * 3600 + 30));
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  ASSERT_EQ(ProductFiles(installation), 2);
  const std::string table = installation.WorkFile("ABC20040050300E_FLUS01.CSV");
  const std::string label = installation.WorkFile("ABC20040050300E_FLUS01.LBL");
  const RunResult run = installation.Convert("old.Z2P", job("2004005 04 00 00", 4 * 3600));
  EXPECT_EQ(run.status, 255) << run.out;
  EXPECT_EQ(installation.WorkFile("ABC20040050300E_FLUS01.CSV"), table);
  EXPECT_EQ(installation.WorkFile("ABC20040050300E_FLUS01.LBL"), label);
  EXPECT_EQ(NamesIn(installation.Work()),
            (std::set<std::string>{"old.Z2P", "ABC20040050300E_FLUS01.CSV",
                                   "ABC20040050300E_FLUS01.LBL"}));
}

// A job whose first file holds nothing but its end marker: positioning meets the marker, and the
// job fails with its message, leaving no product.
TEST(Failures, AFirstFileOfNothingButItsEndMarkerFailsWithTheMarkersMessage) {
  const struct {
    int32_t marker;
    const char *text;
  } cases[] = {{ZOLK_LOS_OFFSET,
                "FILE_POS : An LOS indicator record was encountered while trying to find the "
                "start time record."},
               {ZOLK_NEXT_FILE_OFFSET,
                "FILE_POS : A NEXT_FILE indicator record was encountered while trying to find the "
                "start time record."}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.marker);
    Installation installation;
    SourceOptions options;
    Source source = RegularSource(options, 0, 0, 1);
    source.files = {MarkerOnlyFile(options, 0, Msec(24, 0) - 1, c.marker)};
    installation.Write(source);
    const RunResult run = installation.Convert(
        "marker.Z2P",
        Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, std::string("marker.Z2P  ") + c.text + "\n\n");
    EXPECT_EQ(NamesIn(installation.Work()), std::set<std::string>{"marker.Z2P"});
  }
}

// The file the traced program pid has open as descriptor fd ("" when none).
fs::path OpenFile(pid_t pid, int fd) {
  std::error_code error;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
}

// A data file shorter than one record, and no terminating piece: the conversion is refused when
// the file is opened, with a message that tells the file as it was then, also when it grows
// right after it was measured (a copy still being written).
TEST(Failures, AShortDataFileIsRefusedAsItWasFound) {
  Installation installation;
  SourceOptions options;
  Source source = RegularSource(options, 0, 0, 1);
  source.files[0] = SpanFile(options, 0, Msec(24, 0) - 1);
  source.files[0].files.AddHeader(Header(options));
  source.files[0].files.AddDataBytes(std::string(20, '\x01'));
  installation.Write(source);
  WriteJobFile(
      installation.Work() / "short.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  const fs::path data = installation.Archive() / ZolkArchiveName("ABC", kYear, kDay, 0, 'D');
  const std::string refusal = "short.Z2P  IR_READ_ZOX_ONCE: THE DATA RECORD LENGTH OF " +
                              std::to_string(Description(options).data_len) +
                              " BYTES IS LARGER THAN THE DATA FILE " + data.string() +
                              " OF 20 BYTES.\n\n";
  const RunResult run = installation.RunProgram({"-FName", "short"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, refusal);

  if (!CanTraceChildren()) GTEST_SKIP() << "this process may not trace its children";
  const fs::path measured = fs::canonical(data);
  const pid_t pid = StartProgram(installation.Work(), installation.root(), {"-FName", "short"},
                                 installation.Environment(), "", TracedFromExec);
  bool measuring = false;
  const bool grown = FollowSystemCalls(pid, [&](const __ptrace_syscall_info &call) {
    if (call.op == PTRACE_SYSCALL_INFO_ENTRY) {
      const auto nr = call.entry.nr;
      measuring = (nr == SYS_fstat || nr == SYS_newfstatat || nr == SYS_statx) &&
                  OpenFile(pid, int(call.entry.args[0])) == measured;
      return false;
    }
    if (call.op != PTRACE_SYSCALL_INFO_EXIT || !measuring) return false;
    std::ofstream(data, std::ios::binary | std::ios::app) << std::string(10000, '\x01');
    return true;
  });
  ASSERT_TRUE(grown);
  const RunResult afterGrowing = installation.FinishProgram(pid);
  EXPECT_EQ(afterGrowing.status, 255);
  EXPECT_EQ(afterGrowing.out, refusal);
}

// A description whose record length cannot hold a record's fixed words: the conversion is refused
// with a message that says so, and nothing is written.
TEST(Failures, ARecordLengthShorterThanItsFixedWordsIsRefusedAndSaysSo) {
  Installation installation;
  Source source = RegularSource(SourceOptions{}, 2, Msec(3, 0), 60000);
  MubeDescription &description = source.descriptions.at(0);
  const int32_t fixedBytes =
      16 + 4 * description.max_nss + (description.nano_defined.value_or(0) ? 4 : 0);
  description.data_len = fixedBytes - 4;
  installation.Write(source);
  const RunResult run = installation.Convert(
      "layout.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "layout.Z2P  IR_READ_ZOX_ONCE: THE DATA RECORD LENGTH OF " +
                         std::to_string(fixedBytes - 4) + " BYTES IS SHORTER THAN THE " +
                         std::to_string(fixedBytes) + " BYTES OF THE RECORD'S FIXED WORDS.\n\n");
  EXPECT_EQ(NamesIn(installation.Work()), std::set<std::string>{"layout.Z2P"});
}

// A job whose data unit row lies outside its sensor's unit list, or whose item names a KEBO
// sensor whose MUBE sensor the description lacks: a clear error, nothing written.
TEST(Failures, UnitRowsAndMubeSensorsAreCheckedBeforeUse) {
  Installation installation;
  SourceOptions options;
  options.mubeNumbers = {0, 7};
  installation.Write(RegularSource(options, 2, Msec(3, 0), 60000));
  JobItem badUnit = JobSensorItem(0);
  badUnit.dataUnit = 5;
  struct Case {
    JobItem item;
    std::string message;
  } cases[] = {{badUnit, "bad.Z2P  KEBO: Invalid Unit Number --> "},
               {JobSensorItem(1), "bad.Z2P  KEBO: Invalid Sensor Number --> "}};
  for (const Case &c : cases) {
    const RunResult run = installation.Convert(
        "bad.Z2P",
        Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {c.item}));
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out.substr(0, c.message.size()), c.message) << run.out;  // then the KEBO file
    EXPECT_EQ(ProductFiles(installation), 0);
  }
}

// Limits the size of the files that the runs started meanwhile may write (as `ulimit -f` does),
// with SIGXFSZ ignored or at its default action: either way a write past the limit fails, as on a
// full disk, instead of ending the program.
class FileSizeLimit {
 public:
  FileSizeLimit(rlim_t bytes, bool ignoreSignal) {
    getrlimit(RLIMIT_FSIZE, &kept_);
    rlimit limit = kept_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    keptAction_ = std::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &kept_);
    std::signal(SIGXFSZ, keptAction_);
  }

 private:
  rlimit kept_ = {};
  void (*keptAction_)(int) = SIG_DFL;
};

// A product file that cannot be written (a disk that is full): the conversion ends with a
// message that names the file and the cause, whether the table's failure shows while the passes
// write (a product larger than the table's buffer) or only when the table is closed, or the label
// cannot be written (it is written while the table's last rows wait in its buffer); neither table
// nor label is left, nor a temporary file.
TEST(Failures, AProductFileThatCannotBeWrittenSaysWhyAndLeavesNoProduct) {
  const std::string tooLarge = std::strerror(EFBIG);
  const std::string table =
      "full.Z2P  Z2P_create_PDS_format_ZOLK_data_file (): Error writing PDS compliant CSV format "
      "file: " +
      tooLarge + ".\n\n";
  const std::string label =
      "full.Z2P  Z2P_create_PDS_label_file (): Error writing PDS compliant LBL format file: " +
      tooLarge + ".\n\n";
  const struct {
    int records;
    rlim_t limit;
    const std::string &message;
  } cases[] = {{300, 16 * 1024, table},  // more than the label, less than either table
               {3000, 16 * 1024, table},
               {3, 4096, label}};  // less than the label, more than the table
  for (bool ignoreSignal : {true, false})
    for (const auto &c : cases) {
      SCOPED_TRACE(std::to_string(c.records) + (ignoreSignal ? " SIGXFSZ ignored" : ""));
      Installation installation;
      installation.Write(RegularSource(SourceOptions{}, c.records, Msec(3, 0), 1000));
      const JobFileDesc job = Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600,
                                  {JobSensorItem(0)});
      RunResult run;
      {
        const FileSizeLimit limit(c.limit, ignoreSignal);
        run = installation.Convert("full.Z2P", job);
      }
      EXPECT_EQ(run.status, 255);
      EXPECT_EQ(run.out, c.message);
      EXPECT_EQ(NamesIn(installation.Work()), std::set<std::string>{"full.Z2P"});
    }
}

// The text of every file under dir, by path.
std::map<fs::path, std::string> FilesUnder(const fs::path &dir) {
  std::map<fs::path, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[entry.path()] = FileText(entry.path());
  return files;
}

// Fetch programs at their run's file-size limit (`ulimit -f`, the limit's signal at its default
// action): the data fetch program's copy of a file larger than the limit, and the catalogue
// fetch program's catalogue grown past it, fail as on a full disk instead of being ended by the
// signal; each removes its private copy and fails, and the run fails with its message and
// status, leaving the archive and the catalogue as they were. Without the limit the same job
// converts.
TEST(Failures, AFetchPastTheFileSizeLimitFailsAndLeavesNoCopy) {
  const JobFileDesc job =
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)});
  {
    SCOPED_TRACE("data fetch program");
    Installation installation;
    Source source = RegularSource(SourceOptions{}, 120, Msec(3, 0), 30000);
    source.offline = true;
    installation.Write(source);
    const rlim_t limit = 2048;
    ASSERT_GT(fs::file_size(installation.Store() / ZolkArchiveName("ABC", kYear, kDay, 0, 'D')),
              limit);
    WriteJobFile(installation.Work() / "limit.Z2P", job);
    RunResult run;
    {
      const FileSizeLimit limited(limit, false);
      run = installation.RunProgram({"-FName", "limit"});
    }
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find("Error encountered in the promotion of data"), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find(std::string(": ") + std::strerror(EFBIG)), std::string::npos) << run.err;
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
    const RunResult next = installation.RunProgram({"-FName", "limit"});
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
  }
  {
    SCOPED_TRACE("catalogue fetch program");
    Installation installation;
    installation.Write(RegularSource(SourceOptions{}, 3, Msec(5, 0), 60000));
    const std::map<fs::path, std::string> catalogue = FilesUnder(installation.root() / "db");
    rlim_t limit = 0;  // the data catalogue as it is: one more row passes the limit
    for (const auto &file : catalogue)
      if (file.first.string().find(".HD.DBF") != std::string::npos) limit = file.second.size();
    ASSERT_GT(limit, 0u);
    WriteJobFile(
        installation.Work() / "limit.Z2P",
        Job("ABC", "2004100 03 00 00", 3 * 3600, "2004100 04 00 00", 4 * 3600, {JobSensorItem(0)}));
    RunResult run;
    {
      const FileSizeLimit limited(limit, false);
      run = installation.RunProgram({"-FName", "limit"});
    }
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "limit.Z2P  Database code : No data found in database.\n\n");
    EXPECT_NE(run.err.find("Ostrel: cannot write the catalogue"), std::string::npos) << run.err;
    EXPECT_EQ(FilesUnder(installation.root() / "db"), catalogue);
  }
}

TEST(Failures, ARunOverAnExistingProductOverwritesItWithoutAsking) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 2, Msec(3, 0), 60000));
  const JobFileDesc job =
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)});
  ASSERT_EQ(installation.Convert("twice.Z2P", job).status, 0);
  const std::string first = OnlyTable(installation);
  const RunResult again = installation.Convert("twice.Z2P", job);
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(OnlyTable(installation), first);
}

// Row order per item: SENSOR, START AZ, STOP AZ, PITCH ANGLE, CALIBRATION, SCAN; one SCAN row
// serves items whose scan tables agree (the last item's), MODE DATA rows close the pass. The
// angle rows have no KEBO names here and take their defaults (prefix and item row).
TEST(Rows, KindsFollowTheItemOrderAndTheSameScanRule) {
  Installation installation;
  SourceOptions options;
  options.calibration = true;
  options.scan = true;
  options.modes = true;
  installation.Write(RegularSource(options, 1, Msec(3, 0), 60000));
  const long all = kStartAzRows | kStopAzRows | kPitchAngleRows | kCalibrationRows;
  const RunResult run = installation.Convert(
      "rows.Z2P", Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600,
                      {JobSensorItem(0, 1, all), JobSensorItem(1, 1, all)}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> expected = {
      "\"SENSOR\" \"Electron flux\"",      "\"START AZ\" \"START_AZIMUTHAL1\"",
      "\"STOP AZ\" \"STOP_AZIMUTHAL1\"",   "\"PITCH ANGLE\" \"PITCH_ANGLE1\"",
      "\"CALIBRATION\" \"Background\"",    "\"SENSOR\" \"Sensor 1\"",
      "\"START AZ\" \"START_AZIMUTHAL2\"", "\"STOP AZ\" \"STOP_AZIMUTHAL2\"",
      "\"PITCH ANGLE\" \"PITCH_ANGLE2\"",  "\"CALIBRATION\" \"Background\"",
      "\"SCAN\" \"Energy step\"",          "\"MODE DATA\" \"HV\"",
      "\"MODE DATA\" \"SWEEP MODE\"",      "\"MODE DATA\" \"RATE\""};
  EXPECT_EQ(RowKinds(OnlyTable(installation)), expected);
}

// Only the records of items that ask for azimuth rows are read with azimuths: an item's START AZ
// and STOP AZ rows are the same whether the other item asks for them or not, and not empty.
TEST(Rows, AzimuthRowsAreTheSameWhenAnotherItemAsksNone) {
  Installation installation;
  SourceOptions options;
  options.modes = true;
  installation.Write(RegularSource(options, 1, Msec(3, 0), 60000));
  const long angles = kStartAzRows | kStopAzRows;
  const auto firstItemAzimuths = [&](long otherItemRows) {
    const RunResult run = installation.Convert(
        "az.Z2P", Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600,
                      {JobSensorItem(0, -1, angles), JobSensorItem(1, -1, otherItemRows)}));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> rows;
    for (const std::string &row : TableRows(OnlyTable(installation))) {
      const std::string name = RowFields(row).at(4);
      if (name == "\"START_AZIMUTHAL1\"" || name == "\"STOP_AZIMUTHAL1\"") rows.push_back(row);
    }
    return rows;
  };
  const std::vector<std::string> alone = firstItemAzimuths(0);
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(alone, firstItemAzimuths(angles));
  for (const std::string &row : alone) EXPECT_NE(RowFields(row).at(6), "") << row;
}

// A calibration set of scope 1 serves every sensor: only the last item gets its CALIBRATION row
// (and its SCAN row).
TEST(Rows, CalibrationOfScopeOneGoesWithTheLastItemOnly) {
  Installation installation;
  SourceOptions options;
  options.calibration = true;
  options.calibrationScope = 1;
  options.scan = true;
  installation.Write(RegularSource(options, 1, Msec(3, 0), 60000));
  const RunResult run = installation.Convert(
      "scope.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600,
          {JobSensorItem(0, 1, kCalibrationRows), JobSensorItem(1, 1, kCalibrationRows)}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> expected = {
      "\"SENSOR\" \"Electron flux\"", "\"SENSOR\" \"Sensor 1\"", "\"CALIBRATION\" \"Background\"",
      "\"SCAN\" \"Energy step\""};
  EXPECT_EQ(RowKinds(OnlyTable(installation)), expected);
}

// KEBO sensors 0 to 5 of groups 1, 1, 2, 1, 1, 1 over MUBE sensors 0, 1, 2, 3, 3, 4: the job's
// item of sensor 0 is joined by sensors 1, 3 and 5 (4 shares its MUBE sensor with 3).
TEST(Rows, AllSensorsAddsOneItemPerMubeSensorOfTheGroup) {
  Installation installation;
  SourceOptions options;
  options.sensors = 5;
  options.groups = {1, 1, 2, 1, 1, 1};
  options.mubeNumbers = {0, 1, 2, 3, 3, 4};
  installation.Write(RegularSource(options, 1, Msec(3, 0), 60000));
  JobFileDesc job =
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)});
  job.allSensors = 1;
  const RunResult run = installation.Convert("all.Z2P", job);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> expected = {"\"SENSOR\" \"Electron flux\"",
                                             "\"SENSOR\" \"Sensor 1\"", "\"SENSOR\" \"Sensor 3\"",
                                             "\"SENSOR\" \"Sensor 5\""};
  EXPECT_EQ(RowKinds(OnlyTable(installation)), expected);
}

// The row examples: a SENSOR row of three values 1.5, missing and 2 with quality 0, and the
// same without the quality column; every row has 6 + n fields (one more with quality).
TEST(Rows, FieldCountsAndByteCountsAgreeWithTheLabel) {
  for (bool quality : {true, false}) {
    Installation installation;
    SourceOptions options;
    options.quality = quality;
    options.calibration = true;
    options.modes = true;
    options.calibrationName = std::string(50, 'N');
    options.calibrationUnit = std::string(50, 'U');
    installation.Write(RegularSource(options, 4, Msec(3, 0), 60000));
    const RunResult run = installation.Convert(
        "bytes.Z2P", Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600,
                         {JobSensorItem(0, -1, kCalibrationRows)}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string name;
    const std::string table = OnlyTable(installation, &name);
    const std::string label = installation.WorkFile(name.substr(0, name.size() - 4) + ".LBL");
    const size_t n = 4, fields = 6 + n + (quality ? 1 : 0);
    size_t longest = 0, rows = 0;
    for (const std::string &row : TableRows(table)) {
      EXPECT_EQ(RowFields(row).size(), fields) << row;
      longest = std::max(longest, row.size() + 2);
      ++rows;
    }
    const size_t rowBytes = 14 * n + (quality ? 181 : 167);
    // The longest row is a CALIBRATION row with a full name and unit: exactly the label's
    // ROW_BYTES without the quality column; with it, its quality field is empty, so the row is
    // one comma longer and the label's bound (a 13-byte quality value) is not reached.
    EXPECT_LE(longest, rowBytes);
    EXPECT_EQ(longest, quality ? 14 * n + 168 : rowBytes) << table;
    EXPECT_EQ(LabelValues(label, "ROW_BYTES"), std::vector<std::string>{std::to_string(rowBytes)});
    EXPECT_EQ(LabelValues(label, "BYTES").at(6), std::to_string(14 * n - 1));
    EXPECT_EQ(LabelValues(label, "ROWS"), std::vector<std::string>{std::to_string(rows)});
    EXPECT_EQ(LabelValues(label, "FILE_RECORDS"), std::vector<std::string>{std::to_string(rows)});
    EXPECT_EQ(LabelValues(label, "FIELDS"), std::vector<std::string>{quality ? "8" : "7"});
  }
}

// A source of two sensors with pitch angles, and its field companion PAS with the field along z.
void WritePitchSource(Installation &installation) {
  SourceOptions options;
  options.pitch = true;
  installation.Write(RegularSource(options, 2, Msec(3, 0), 10000));
  installation.Write(CompanionSource("PAS", {0, 0, 10}, Msec(2, 59, 50), 40));
}

// The conversion of sensors 0 and 1 with their pitch-angle rows from 03:00 to 04:00.
RunResult ConvertPitchJob(const Installation &installation) {
  return installation.Convert(
      "pitch.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600,
          {JobSensorItem(0, -1, kPitchAngleRows), JobSensorItem(1, -1, kPitchAngleRows)}));
}

// Pitch-angle items with their field companion PAS (the field along z), each sample's four
// values: sensor 0, whose aperture normal is z (particles arriving against it), sees the field
// at 180 degrees, sensor 1 (normal x) at 90 degrees.
TEST(Rows, PitchAnglesComeFromTheFieldCompanion) {
  Installation installation;
  WritePitchSource(installation);
  const RunResult run = ConvertPitchJob(installation);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string table = OnlyTable(installation);
  std::vector<std::string> pitch;
  for (const std::string &row : TableRows(table)) {
    const std::vector<std::string> fields = RowFields(row);
    if (fields.at(2) == "\"PITCH ANGLE\"") pitch.push_back(fields.at(6));
  }
  const std::vector<std::string> expected = {" 1.800000e+02", " 9.000000e+01", " 1.800000e+02",
                                             " 9.000000e+01"};
  EXPECT_EQ(pitch, expected) << table;
}

// A field file that the catalogue lists but that cannot be read to its end (here cut short) ends
// the conversion with the reader's message, instead of PITCH ANGLE rows left empty in a
// product reported as generated.
TEST(Rows, AFieldFileThatCannotBeReadEndsTheConversion) {
  Installation installation;
  WritePitchSource(installation);
  for (const auto &entry : std::filesystem::recursive_directory_iterator(installation.Archive())) {
    const std::string name = entry.path().filename();
    if (name.rfind("PAS", 0) == 0 && name.back() == 'D')
      std::filesystem::resize_file(entry.path(), std::filesystem::file_size(entry.path()) / 2);
  }
  const RunResult run = ConvertPitchJob(installation);
  EXPECT_NE(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("has been generated"), std::string::npos) << run.out;
  EXPECT_NE((run.out + run.err).find("THE NO. OF BYTES READ DID NOT MATCH"), std::string::npos)
      << run.out << run.err;
}

// An item of a source with a spacecraft-potential companion (ABD): the reader opens and reads
// the companion alongside, and the item's rows are written as without it.
TEST(Rows, ASourceWithAPotentialCompanionConverts) {
  Installation installation;
  SourceOptions options;
  options.potential = true;
  installation.Write(RegularSource(options, 3, Msec(3, 0), 10000));
  installation.Write(CompanionSource("ABD", {5}, Msec(2, 59, 50), 60));
  const RunResult run = installation.Convert(
      "potential.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> expected = {"2004-005T03:00:00.000", "2004-005T03:00:10.000",
                                             "2004-005T03:00:20.000"};
  EXPECT_EQ(BeginsOf(OnlyTable(installation), "SENSOR"), expected);
}

}  // namespace
}  // namespace e2e
