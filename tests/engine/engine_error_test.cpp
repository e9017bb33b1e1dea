// Engine errors: the message of every code range with the job file's base name, and how a
// conversion ends on a code: the warning, the window (thrown) and batch mode (in a child
// process: message on standard output, exit status 255, only the files the conversion created
// removed).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "catalogue/db/db.h"
#include "catalogue/db/vexor_state.h"
#include "desc/desc_store.h"
#include "desc/kebo/kebo_codes.h"
#include "desc/mube/mube_codes.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/tab_data.h"
#include "tests/engine/job_installation.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "zolk_reader/zolk.h"

namespace {

using zolk::fixtures::ReadTextFile;
using zolk::fixtures::ScratchDir;
using zolk::fixtures::WriteTextFile;
namespace fs = std::filesystem;

// The job path the messages name; only its base name, the text after the last slash, appears in
// them.
const char kJobPath[] = "/home/u/jobs/orbit12.Z2P";

// The full message for code as the engine builds it for a job file at path.
std::string Message(int code, const char *path = kJobPath) {
  return ZOLKtoPDSerror(static_cast<int16_t>(code), path).getErrorString();
}

// KEBO's own text for code, for the cases where the engine is expected to pass that text through
// unchanged.
std::string KeboText(int code) {
  char text[300];
  return kebo_error_str(code, text, sizeof text);
}

TEST(EngineErrorMessage, EveryRangeTakesItsOwnersTextBehindTheBaseName) {
  const struct Case {
    int code;
    std::string text;
  } cases[] = {
      // The engine's own table, its boundaries and 1200.
      {-462, "create_PDS_data(): No data items to process."},
      {-474, "Z2P_acquire_zolk_data (): realtime processing not supported."},
      {-477, "Z2P_create_PDS_label_file (): Error opening PDS compliant LBL format file."},
      {-489,
       "Z2P_pback_zolk_data_pointers (): The number of data samples has changed and a new "
       "layout file could not be created."},
      {1200, "Database code : No data found in database."},
      // Codes no table knows.
      {-490, "Error code -490 not found."},
      {-499, "Error code -499 not found."},
      {-613, "Error code -613 not found."},
      {-999, "Error code -999 not found."},
      {-1021, "Error code -1021 not found."},
      {0, "Error code 0 not found."},
      {5, "Error code 5 not found."},
      // The catalogue, in its own form.
      {-1002, "DB_ERROR: ERROR - dbZOLKGetRealTimeFile - No RealTimePath for the source!."},
      {-1012, "DB_ERROR: ERROR - Path of the catalogue file is too long!."},
      {-1000, std::string("DB_ERROR: ") + db_msgs(-1000) + "."},
      {-1020, std::string("DB_ERROR: ") + db_msgs(-1020) + "."},
      // -1170 has no text of its own: the cause the catalogue recorded says what failed.
      {-1170, std::string("DB_ERROR: ") + db_msgs(-1170) + "."},
      // The ZOLK reader, with the catalogue's name codes.
      {-1, "IR_RESET_HEADER: NO MEMORY FOR CAL. SET SIZE ARRAY."},
      {-48, "READ_DREC: ATTEMPTED READ ON UNOPENED FILES."},
      {-145, "GET_DATA_KEY: INVALID PROJECT NAME PASSED AS ARGUMENT."},
      {-461,
       "IR_CHECK_DEPENDENT_ON_HEADER: NO MEMORY FOR EXPANSION OF SPACECRAFT POTENTIAL ARRAY."},
      // KEBO, also the codes its table has no text for.
      {-510, KeboText(-510)},
      {-612, KeboText(-612)},
      {-500, KeboText(-500)},
  };
  // Every message is the base name, two spaces, the owner's text and a blank line, and every code
  // here, including one no table knows, gives error status 1.
  for (const Case &c : cases) {
    EXPECT_EQ(Message(c.code), "orbit12.Z2P  " + c.text + "\n\n") << c.code;
    EXPECT_EQ(ZOLKtoPDSerror(static_cast<int16_t>(c.code), kJobPath).getErrorStatus(), 1);
  }
  // rfind at position 0 checks a prefix, so for these two codes only the start of KEBO's text is
  // pinned.
  EXPECT_EQ(KeboText(-612).rfind("KEBO: format error: variable scan upper band", 0), 0u);
  EXPECT_EQ(KeboText(-500).rfind("KEBO: the file did not parse", 0), 0u);
}

// A text description that does not parse is reported with its own words, naming the file and
// the line; the description reader's other codes have no text.
TEST(EngineErrorMessage, ADescriptionThatDoesNotParseIsNamedWithItsLine) {
  ScratchDir dir;
  const std::string path = (dir.path() / "ABC2004005V.v3").string();
  std::ofstream(path) << "mube M {\n int a = 1;\n int b = \n}\n";
  DescStore *store = nullptr;
  // The parser's own output is captured and dropped so that it stays out of the test log.
  testing::internal::CaptureStdout();
  ASSERT_EQ(ParseMUBE(&store, path.c_str()), MUBE_NOT_PARSED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Message(MUBE_NOT_PARSED), "orbit12.Z2P  MUBE: the description " + path +
                                          " did not parse: syntax error at line 4.\n\n");
  // MUBE_NOT_FOUND has no text of its own, so it falls back to the not-found form with its number.
  EXPECT_EQ(Message(MUBE_NOT_FOUND), "orbit12.Z2P  Error code -811 not found.\n\n");
}

TEST(EngineErrorMessage, TheCatalogueTextIsWholeWhateverItsLength) {
  // 600 characters make the path far longer than the 300-byte buffers used elsewhere, so any
  // fixed-size copy would cut it.
  const std::string path = "/archive/" + std::string(600, 'p') + "/Database/INS.HD.DBF";
  // vexor_record_error records the cause in printf style; the DB_OPEN_FAILED message then carries
  // it whole, followed by a period.
  vexor_record_error("ERROR - dbZOLKGetFile - Catalogue did not open: dbf: file open error, '%s'",
                     path.c_str());
  EXPECT_EQ(Message(DB_OPEN_FAILED),
            "orbit12.Z2P  DB_ERROR: ERROR - dbZOLKGetFile - Catalogue did not open: dbf: file "
            "open error, '" +
                path + "'.\n\n");
}

TEST(EngineErrorMessage, OnlyMinus479IsAWarning) {
  // -479 gives status 0 while keeping its code and the same base-name framing as the errors.
  const ZOLKtoPDSerror warning(-479, kJobPath);
  EXPECT_EQ(warning.getErrorStatus(), 0);
  EXPECT_EQ(warning.getErrorCode(), -479);
  EXPECT_STREQ(warning.getErrorString(),
               "orbit12.Z2P  Z2P_set_qvt_vector_accum_rate(): Delta-t cannot be specified for "
               "non-scalar QVT data.  QVT software will determine the rate.\n\n");
}

TEST(EngineErrorMessage, BaseNameIsTheTextBehindTheLastSlashWhateverItsLength) {
  const std::string text = "create_PDS_data(): No data items to process.";
  EXPECT_EQ(Message(-462, "orbit12.Z2P"), "orbit12.Z2P  " + text + "\n\n");
  // A path that ends in a slash has an empty base name, so the message starts with the two spaces.
  EXPECT_EQ(Message(-462, "/jobs/"), "  " + text + "\n\n");
  const std::string longName(5000, 'j');
  // A 5000-character base name is kept whole in the message.
  EXPECT_EQ(Message(-462, ("/deep/" + longName).c_str()), longName + "  " + text + "\n\n");
}

TEST(EngineErrorMessage, OwnersTextIsCutToTheBuffer) {
  for (int code : {-1002, -48, -510}) {
    char whole[300], cut[8];
    // get_error_str copies the text of codes owned by another table (catalogue, reader, KEBO) and
    // returns 1 for them.
    ASSERT_EQ(ZOLKtoPDSerror::get_error_str(static_cast<int16_t>(code), whole, sizeof whole), 1);
    ASSERT_EQ(ZOLKtoPDSerror::get_error_str(static_cast<int16_t>(code), cut, sizeof cut), 1);
    // An 8-byte buffer takes 7 characters and the terminating NUL.
    EXPECT_EQ(std::string(cut), std::string(whole).substr(0, 7)) << code;
  }
  char untouched[4] = "abc";
  // A size of 0 writes nothing, yet the code is still reported as owned.
  EXPECT_EQ(ZOLKtoPDSerror::get_error_str(-1002, untouched, 0), 1);
  EXPECT_STREQ(untouched, "abc");
  // The engine's own codes and 1200 return 0 and are not copied by this call.
  EXPECT_EQ(ZOLKtoPDSerror::get_error_str(-462, untouched, sizeof untouched), 0);
  EXPECT_EQ(ZOLKtoPDSerror::get_error_str(1200, untouched, sizeof untouched), 0);
}

// A job in the middle of a conversion: a source with reader records and rows, three items,
// label values, and product files in a scratch directory named after the base "ORBIT".
class ErrorPath : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { jobtest::Install(); }  // promotion needs the configuration
  // Builds a job for data key 77 with items at rows 1 to 3, opens a reader record for key 77, so
  // ginfo.n_ex is 1, and appends a table row whose current and last values share one malloc'd
  // buffer of four floats.
  void SetUp() override {
    job_.setFileName("/home/u/jobs/orbit12.Z2P");
    job_.setDataKey(77);
    job_.getZolkData()->key = 77;
    job_.getFileAttData()->setDataSetId("SET-1");
    job_.getTimeData()->startYear = 2004;
    for (int16_t row = 1; row <= 3; ++row)
      job_.getDataList().push_back(std::make_unique<Dsrc_Data>(row, 77));
    init_zolk();
    ASSERT_EQ(ir_locate_ex(77, "", 0, 1), 1);
    ginfo.cur_ex->mode_version = 0;
    tab_data *row = tab_data_append(ginfo.cur_ex);
    ASSERT_NE(row, nullptr);
    row->last_values = row->values = static_cast<float *>(std::malloc(4 * sizeof(float)));
  }
  void TearDown() override {
    // The product files the conversion created are removed first, then the process memory is
    // freed, so a test that stops midway still leaves the scratch directory and the reader state
    // for the next test.
    job_.getFileAttData()->RemoveCreatedProductFiles();
    job_.free_process_memory();
  }

  std::string Base() const { return (dir_ / "ORBIT").string(); }
  // The table opened on the first pass: the base gets ".CSV".
  void OpenTable() {
    // The format file name is set before the table is created, and "row\r\n" gives the table a
    // known content to compare once it is published.
    job_.setFormatFileName((Base() + ".CSV").c_str());
    FILE *table =
        job_.getFileAttData()->CreateProductFile(PDS_Data::PRODUCT_TABLE, Base() + ".CSV");
    ASSERT_NE(table, nullptr);
    std::fputs("row\r\n", table);
  }
  void CreateLabel() {
    ASSERT_NE(job_.getFileAttData()->CreateProductFile(PDS_Data::PRODUCT_LABEL, Base() + ".LBL"),
              nullptr);
  }

  ScratchDir dir_;
  ZOLKtoPDSdata job_;
};

TEST_F(ErrorPath, WarningChangesNothing) {
  OpenTable();
  // -479 returns 0 and touches nothing: the table handle, its partial file, the reader record and
  // the three items all stay.
  EXPECT_EQ(job_.processErrorCode(-479, 1), 0);
  EXPECT_NE(job_.getFileAttData()->getCSVSFileid(), nullptr);
  EXPECT_TRUE(fs::exists(job_.getFileAttData()->PartialPath(PDS_Data::PRODUCT_TABLE)));
  EXPECT_EQ(ginfo.n_ex, 1);
  EXPECT_EQ(job_.getDataList().size(), 3u);
}

TEST_F(ErrorPath, WindowGetsTheErrorThrownAndTheJobKeepsItsSettings) {
  job_.setInteractive(true);
  // Interactive mode throws the error instead of ending the process; CreatePromoteList gives the
  // job a promote list so the test can see it cleared.
  job_.CreatePromoteList();
  // A file named exactly after the base, with no extension, stands for a user's file that shares
  // the name and must survive.
  WriteTextFile(Base(), "the user's own file");
  OpenTable();
  CreateLabel();
  try {
    // The second argument 1 asks for the memory to be freed, which the checks below see as
    // ginfo.n_ex 0.
    job_.processErrorCode(-475, 1);
    FAIL() << "not thrown";
  } catch (ZOLKtoPDSerror *thrown) {
    // The error is thrown as a heap pointer; the unique_ptr takes ownership so that it is deleted.
    std::unique_ptr<ZOLKtoPDSerror> error(thrown);
    EXPECT_EQ(error->getErrorCode(), -475);
    EXPECT_STREQ(error->getErrorString(),
                 "orbit12.Z2P  Z2P_create_PDS_format_ZOLK_data_file (): Error opening PDS "
                 "compliant CSV format file.\n\n");
  }
  // The outputs are gone and their handles cleared; the user's file stays.
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"ORBIT"});
  EXPECT_EQ(job_.getFileAttData()->getCSVSFileid(), nullptr);
  EXPECT_EQ(job_.getFileAttData()->getLabelFileid(), nullptr);
  EXPECT_EQ(ReadTextFile(Base()), "the user's own file");
  // Memory freed and fetched files demoted; the settings stay.
  EXPECT_EQ(ginfo.n_ex, 0);
  EXPECT_EQ(job_.getPromoteList(), nullptr);
  EXPECT_EQ(job_.getDataList().size(), 3u);
  EXPECT_EQ(job_.getDataKey(), 77u);
  EXPECT_STREQ(job_.getFileName(), "/home/u/jobs/orbit12.Z2P");
  EXPECT_STREQ(job_.getFileAttData()->getDataSetId(), "SET-1");
  EXPECT_EQ(job_.getTimeData()->startYear, 2004);
  EXPECT_TRUE(job_.getInteractive());
}

TEST_F(ErrorPath, AllSensorsListIsCutBackAndMemoryKeptWhenAsked) {
  job_.setInteractive(true);
  // With the all-sensors flag set, the error cuts the item list back to its first item, and it
  // keeps that very object.
  job_.setAllSensors(true);
  Dsrc_Data *first = job_.getDataList()[0].get();
  EXPECT_THROW(
      {
        try {
          // The inner catch deletes the thrown pointer and then rethrows, so EXPECT_THROW still
          // sees the pointer type without leaking the object.
          job_.processErrorCode(-462, 0);
        } catch (ZOLKtoPDSerror *thrown) {
          delete thrown;
          throw;
        }
      },
      ZOLKtoPDSerror *);
  ASSERT_EQ(job_.getDataList().size(), 1u);
  EXPECT_EQ(job_.getDataList()[0].get(), first);
  EXPECT_EQ(ginfo.n_ex, 1);  // freeMemory 0: the reader's records stay
  // freeMemory was 0, so the test frees the reader records itself.
  job_.free_process_memory();
}

// Runs body in a child process with its standard output in a pipe: the exit status and what
// it wrote.
struct ChildResult {
  // -1 stays when the pipe could not be made or the child did not exit normally.
  int exitStatus = -1;
  std::string output;
};
ChildResult RunInChild(const std::function<void()> &body) {
  // Flushing first keeps output buffered in the parent from being written a second time from the
  // child's copy of the buffer.
  std::fflush(stdout);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // The child closes the read end, routes standard output into the pipe and runs body.
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDOUT_FILENO);
    body();
    _exit(100);  // body returned: processErrorCode did not end the process
  }
  // The parent closes its write end, or read would never see end of file while that copy stayed
  // open.
  close(pipeEnds[1]);
  ChildResult result;
  char buffer[512];
  ssize_t got;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  // The child is waited for only after its output has been read to the end.
  waitpid(pid, &status, 0);
  // Only a normal exit sets the status; a child ended by a signal leaves -1.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

TEST_F(ErrorPath, BatchPrintsTheMessageAndEndsWith255RemovingOnlyItsOwnFiles) {
  WriteTextFile(Base(), "the user's own file");
  // Two files share the base before the run: the user's file and an old label that this conversion
  // never opened.
  WriteTextFile(Base() + ".LBL", "an old label");
  // The child works on its own copy of the job, but its files share the scratch directory that the
  // parent checks afterwards.
  const ChildResult result = RunInChild([&] {
    OpenTable();
    job_.processErrorCode(-477, 1);  // the label could not be opened
  });
  // Exit status 255 and the message on standard output; the table the child created is gone, while
  // both older files keep their contents.
  EXPECT_EQ(result.exitStatus, 255);
  EXPECT_EQ(result.output,
            "orbit12.Z2P  Z2P_create_PDS_label_file (): Error opening PDS compliant LBL format "
            "file.\n\n");
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"ORBIT", "ORBIT.LBL"}));
  EXPECT_EQ(ReadTextFile(Base()), "the user's own file");
  EXPECT_EQ(ReadTextFile(Base() + ".LBL"), "an old label");
}

TEST_F(ErrorPath, BatchFailureBeforeTheTableLeavesTheOldProductAlone) {
  WriteTextFile(Base(), "the user's own file");
  WriteTextFile(Base() + ".CSV", "old table");
  WriteTextFile(Base() + ".LBL", "old label");
  const ChildResult result = RunInChild([&] {
    // Only the file name is set and no product file is open, so the error removes nothing and the
    // old table and label stay as they were.
    job_.setFormatFileName(Base().c_str());  // named, the table not opened yet
    job_.processErrorCode(-470, 1);
  });
  EXPECT_EQ(result.exitStatus, 255);
  EXPECT_EQ(result.output,
            "orbit12.Z2P  Z2P_position_zolk_data(): Data set could not be positioned.\n\n");
  EXPECT_EQ(ReadTextFile(Base()), "the user's own file");
  EXPECT_EQ(ReadTextFile(Base() + ".CSV"), "old table");
  EXPECT_EQ(ReadTextFile(Base() + ".LBL"), "old label");
}

TEST_F(ErrorPath, BatchFailureAfterTheLabelRemovesBothProductFiles) {
  const ChildResult result = RunInChild([&] {
    OpenTable();
    CreateLabel();
    // The label is closed but not published, so it still counts as the conversion's file and is
    // removed along with the table.
    job_.getFileAttData()->CloseProductFile(PDS_Data::PRODUCT_LABEL);
    job_.processErrorCode(-1010, 1);
  });
  EXPECT_EQ(result.exitStatus, 255);
  // Only the prefix is pinned here; the catalogue's own text for -1010 is not what this test
  // checks.
  EXPECT_EQ(result.output.rfind("orbit12.Z2P  DB_ERROR: ", 0), 0u);
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_F(ErrorPath, FinishedProductIsNoLongerTheConversionsToDelete) {
  job_.setInteractive(true);
  OpenTable();
  CreateLabel();
  PDS_Data *labels = job_.getFileAttData();
  EXPECT_TRUE(labels->CloseProductFile(PDS_Data::PRODUCT_LABEL));
  EXPECT_TRUE(labels->CloseProductFile(PDS_Data::PRODUCT_TABLE));
  // Once published, the closed files are the finished product and no longer belong to the
  // conversion, so the later failure leaves both, and the table keeps its row.
  ASSERT_TRUE(labels->PublishProductFiles());
  EXPECT_THROW(
      {
        try {
          job_.processErrorCode(-462, 0);  // the next conversion fails at once
        } catch (ZOLKtoPDSerror *thrown) {
          delete thrown;
          throw;
        }
      },
      ZOLKtoPDSerror *);
  EXPECT_EQ(ReadTextFile(Base() + ".CSV"), "row\r\n");
  EXPECT_TRUE(fs::exists(Base() + ".LBL"));
}

}  // namespace
