// The window as a new user meets it, in process on the X server of the tests, over the bundled
// sample installation with the stand-ins in its bin/: the sample's jobs open with their rows,
// and a job built from nothing (New, Data Source, Set Time, Data Items with two inserted items
// and one changed, PDS File Attributes, Save As, Create PDS File) reads back as saved and
// converts to the products of the batch run of the saved job, and Help > HelpIndex... reaches
// the help server, which shows the sample's help page; over the dBase catalogue, the default,
// and over the SQLite catalogue, where each conversion of a session waits for a held lock within
// the whole bound and names the lock it gave up, its whole message on the screen.
#include <gtest/gtest.h>

#include <Xm/List.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "engine/job.h"
#include "gui/att_form.h"
#include "gui/dsrc_form.h"
#include "gui/main_window.h"
#include "gui/pds_att_form.h"
#include "help/help_client.h"
#include "help/help_testing.h"
#include "tests/dialogs/file_menu_window.h"
#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/gui/error_dialogs.h"
#include "tests/gui/main_window_stage.h"
#include "tests/gui/window_steps.h"
#include "tests/support/window_harness.h"
#include "tools/fixtures/sample_installation.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using namespace zolk::fixtures;
using guitest::SelectIfListed;
using guitest::TakeMessage;
using guitest::UseInstallation;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// The product of the job built here: ELEC from 03:00 of the sample's day, its first row a
// SENSOR row of the "e-flux" unit.
const char kBase[] = "ELEC20040070300E_FLUS01";

// The catalogue back ends, by their ORMAK_DB_TYPE value ("" the dBase catalogue, the default).
struct BackEnd {
  const char *name;
  const char *dbType;
  int type;
};
const BackEnd kBackEnds[] = {{"dBase", "", DB_VEXOR}, {"SQLite", "SQLite", DB_SQLITE}};

void PrintTo(const BackEnd &backEnd, std::ostream *out) { *out << backEnd.name; }

class SampleWindow : public guitest::MainWindowStage,
                     public ::testing::WithParamInterface<BackEnd> {
 protected:
  // The sample under a scratch directory, with the stand-ins of the fetch programs, of the
  // status display and of the help server in its bin/, and this process pointed at it as
  // scripts/run.sh points the program.
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir;
    WriteSampleInstallation(Home());
    const fs::path bin = Home() / "bin";
    fs::create_directories(bin);
    fs::create_symlink(ZOLK_GULVANE, bin / "Gulvane");
    fs::create_symlink(ZOLK_OSTREL, bin / "Ostrel");
    fs::create_symlink(ZOLK_TAMSRY, bin / "Tamsry");
    fs::create_symlink(ZOLK_ORMAKHELP, bin / "ormakhelp");
    fs::create_directories(Temp());
    UseInstallation(Environment(), Work());
  }
  static void TearDownTestSuite() {
    dbSwitchType(DB_VEXOR, "");
    fs::current_path(scratch_->path());
    delete scratch_;
    scratch_ = nullptr;
  }

  static fs::path Home() { return scratch_->path() / "sample"; }
  static fs::path Work() { return Home() / "work"; }
  static fs::path Temp() { return scratch_->path() / "tmp"; }
  // The environment of the sample's runs (an empty value unsets the variable).
  static e2e::RunEnvironment Environment() {
    return {{"ORMAK_HOME", Home().string()},
            {"ORMAK_CONFIG", ""},
            {"ORMAK_DATA", ""},
            {"ORMAK_DB_TYPE", ""},
            {"GULVANE_STORE", SampleStore(Home()).string()},
            {"OSTREL_STORE_CATALOGUE", SampleStoreCatalogue(Home()).string()},
            {"HOME", Home().string()},
            {"TEMP", Temp().string()},
            {"PATH", (Home() / "bin").string() + ":" + std::getenv("PATH")}};
  }

  // The back end of the test's parameter in use, the main window built and shown.
  void SetUp() override {
    setenv("ORMAK_DB_TYPE", GetParam().dbType, 1);
    dbSwitchType(GetParam().type, "");
    ASSERT_EQ(dbGetType(), GetParam().type);
    BuildWindow();
  }
  // Everything a test left in the work directory goes; the sample's jobs stay.
  void TearDown() override {
    MainWindowStage::TearDown();
    const Strings jobs = SampleJobNames();
    for (const auto &entry : fs::directory_iterator(Work()))
      if (entry.path().extension() != ".Z2P" ||
          std::find(jobs.begin(), jobs.end(), entry.path().stem().string()) == jobs.end())
        fs::remove(entry);
  }

  // A widget of a dialog by its name below the dialog's base widget.
  static Widget In(UIComponent *dialog, const std::string &name) {
    Widget w = window_test::FindWidget(dialog->baseWidget(), ("*" + name).c_str());
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static int SelectedRow(Widget list) {
    int *positions = nullptr, count = 0;
    if (!XmListGetSelectedPos(list, &positions, &count)) return 0;
    const int row = positions[0];
    XtFree(reinterpret_cast<char *>(positions));
    return row;
  }

  // Data Source: down the sample's hierarchy to ELEC (the dialog passes the levels that offer
  // a single choice by itself), then Ok.
  void ChooseElectrons() {
    PressButton("sourceButton");
    Widget list = W("sourceButton.zolkSourceDlg.zolkSourceForm.allList_sw.allList");
    for (const char *name : {"DEMO", "ORBITER", "PLASMA", "ESA", "ELEC"})
      SelectIfListed(list, name);
    PressButton("sourceButton.zolkSourceDlg.zolkSourceForm.apply");
  }
  // Time: the sample's day from 03:00 to 04:00.
  void SetTime() {
    PressButton("time_button");
    const std::string dialog = "time_button.timeDialog.timeDialog.";
    const char *const fields[][2] = {
        {"startTimeForm.sYear", "2004"}, {"startTimeForm.sDOYForm.sDayOfYear", "7"},
        {"startTimeForm.sHour", "3"},    {"startTimeForm.sMinute", "0"},
        {"startTimeForm.sSecond", "0"},  {"startTimeForm.sResidual", "0"},
        {"endTimeForm.eYear", "2004"},   {"endTimeForm.eDOYForm.eDayOfYear", "7"},
        {"endTimeForm.eHour", "4"},      {"endTimeForm.eMinute", "0"},
        {"endTimeForm.eSecond", "0"},    {"endTimeForm.eResidual", "0"},
    };
    for (const auto &field : fields)
      window_test::SetText(W(dialog + field[0] + ".textfield"), field[1]);
    PressButton(dialog + "buttonForm.okButton");
  }
  // The attributes dialog of the item at row, opened by the insertion.
  Att_form *Attributes(int row) {
    Dsrc_Gui *companion = window->getDsrcDlg()->FindGuiSource(row);
    return companion ? companion->getAttDlg() : nullptr;
  }
  // Data Items: two items inserted at the end; the first keeps what the description gives it,
  // the second becomes the third sensor with a lower cut-off.
  void InsertTwoItems() {
    PressButton("items_button");
    Dsrc_form *items = window->getDsrcDlg();
    ASSERT_NE(items, nullptr);
    for (int row = 1; row <= 2; ++row) {
      window_test::Press(In(items, "ilast"));
      ASSERT_EQ(guitest::TakeErrors(), Strings{}) << "insertion " << row;
      Att_form *attributes = Attributes(row);
      ASSERT_NE(attributes, nullptr);
      ASSERT_TRUE(window_test::PumpUntil(
          [&] { return window_test::IsShown(XtParent(attributes->baseWidget())); }));
      EXPECT_EQ(window_test::ListItems(In(attributes, "group")), (Strings{"Flux", "Other"}));
      EXPECT_EQ(window_test::ListItems(In(attributes, "component")),
                (Strings{"Electrons 0 deg", "Electrons 45 deg", "Electrons 90 deg",
                         "Electrons 135 deg"}));
      EXPECT_EQ(SelectedRow(In(attributes, "scan_units")), 1);
      if (row == 2) {
        window_test::SelectListItem(In(attributes, "component"), 3);
        window_test::SetText(In(attributes, "low_cut"), "5");
      }
      window_test::Press(In(attributes, "ok_button"));
      EXPECT_EQ(guitest::TakeErrors(), Strings{}) << "attributes of row " << row;
    }
    EXPECT_EQ(window_test::ListItems(items->getDsrcList()),
              (Strings{"  Flux.Electrons 0 deg", "  Flux.Electrons 90 deg"}));
    window_test::Press(In(items, "ok_button"));
    EXPECT_EQ(guitest::TakeErrors(), Strings{});
  }
  // PDS File Attributes: a target and a data set.
  void SetLabelValues() {
    PressButton("file_att_button");
    Pds_att_form *label = window->getFileAttDlg();
    ASSERT_NE(label, nullptr);
    window_test::SelectListItem(In(label, "ttype_list"), 13);  // PLASMA CLOUD
    window_test::SetText(In(label, "target_name"), "SOLAR WIND");
    window_test::SetText(In(label, "data_set_id"), "DEMO-O-ESA-2-ELEC-V1.0");
    window_test::Press(In(label, "ok_button"));
    EXPECT_EQ(guitest::TakeErrors(), Strings{});
  }

  static ScratchDir *scratch_;
};

ScratchDir *SampleWindow::scratch_ = nullptr;

TEST_P(SampleWindow, TheSampleJobsOpenWithTheirSensorRows) {
  const struct Case {
    const char *job;
    Strings rows;
  } cases[] = {
      {"elec",
       {"  Flux.Electrons 0 deg", "  Flux.Electrons 45 deg", "  Flux.Electrons 90 deg",
        "  Flux.Electrons 135 deg"}},
      {"ions", {"  Flux.Ions sunward", "  Flux.Ions anti-sunward"}},
      {"pitch", {"  Flux.Electrons along z", "  Flux.Electrons along x"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.job);
    Press("openButton2");
    Choose("Open File", (Work() / (std::string(c.job) + ".Z2P")).string());
    EXPECT_EQ(guitest::TakeErrors(), Strings{}) << job->fileProblem();
    ASSERT_NE(window->getDsrcDlg(), nullptr);
    EXPECT_EQ(window_test::ListItems(window->getDsrcDlg()->getDsrcList()), c.rows);
  }
}

TEST_P(SampleWindow, ANewJobIsBuiltSavedAndConvertedAsTheBatchRunConvertsIt) {
  Press("newButton2");
  ChooseElectrons();
  ASSERT_TRUE(job->getDefined());
  ASSERT_EQ(job->getDataKey(), dbGetDataKey("DEMO", "ORBITER", "PLASMA", "ESA", "ELEC"));
  SetTime();
  ASSERT_NO_FATAL_FAILURE(InsertTwoItems());
  ASSERT_EQ(job->getDataList().size(), 2u);
  // The label defaults come from the first description the catalogue lists.
  EXPECT_STREQ(job->getFileAttData()->getProdFullName(), "A. Archivist");
  ASSERT_NO_FATAL_FAILURE(SetLabelValues());

  const fs::path saved = Work() / "built.Z2P";
  Press("saveAsButton2");
  Choose("Save As", saved.string());
  ASSERT_EQ(guitest::TakeErrors(), Strings{}) << job->fileProblem();
  EXPECT_EQ(Title(), filemenu_test::ExpectedTitle("built.Z2P"));

  // The saved file reads back as the job the window holds: saved again, the same text.
  ZOLKtoPDSdata reread;
  ASSERT_EQ(reread.Open(saved.string().c_str()), 1) << reread.fileProblem();
  const fs::path again = scratch_->path() / "again.Z2P";
  ASSERT_EQ(reread.Save(again.string().c_str()), 1) << reread.fileProblem();
  EXPECT_EQ(e2e::FileText(again), e2e::FileText(saved));
  ASSERT_EQ(reread.getDataList().size(), 2u);
  const Att_Data *second = reread.getDataList()[1]->getAttData();
  EXPECT_EQ(second->getKeboSensor(), 2);
  EXPECT_EQ(second->getComponent(), 3);
  EXPECT_FLOAT_EQ(second->getLowCut(), 5.0f);
  EXPECT_STREQ(reread.getFileAttData()->getTargetName(), "SOLAR WIND");
  EXPECT_EQ(reread.getTimeData()->startDay, 7);

  PressButton("*do_Button");
  EXPECT_EQ(TakeMessage("Status"), std::string("The file ") + kBase + ".CSV has been generated.");
  const std::string table = e2e::FileText(Work() / (std::string(kBase) + ".CSV"));
  const std::string label = e2e::FileText(Work() / (std::string(kBase) + ".LBL"));
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(e2e::TableRows(table).size(), 61u * 3);  // two SENSOR rows and the SCAN row a minute

  fs::remove(Work() / (std::string(kBase) + ".CSV"));
  fs::remove(Work() / (std::string(kBase) + ".LBL"));
  e2e::RunEnvironment env = Environment();
  env["ORMAK_DB_TYPE"] = GetParam().dbType;
  const e2e::RunResult run = e2e::RunProgram(Work(), scratch_->path(), {"-FName", "built"}, env);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(e2e::FileText(Work() / (std::string(kBase) + ".CSV")) == table)
      << "the batch run's table differs from the window's";
  EXPECT_EQ(e2e::MaskCreationTime(e2e::FileText(Work() / (std::string(kBase) + ".LBL"))),
            e2e::MaskCreationTime(label));
}

TEST_P(SampleWindow, HelpIndexShowsTheSamplesHelpPage) {
  const fs::path log = scratch_->path() / "help.log";
  fs::remove(log);
  ScopedEnv logTo("STANDIN_LOG", log.c_str());
  ScopedEnv idle("ORMAKHELP_IDLE_SECONDS", "120");  // a server left behind ends by itself
  help_reset_for_tests();
  PressButton("*help_Index");
  EXPECT_EQ(guitest::TakeErrors(), Strings{}) << help_last_error();
  const pid_t viewer = help_viewer_pid();
  ASSERT_GT(viewer, 0);
  std::string record;
  window_test::PumpUntil([&] { return !(record = e2e::FileText(log)).empty(); });
  EXPECT_EQ(record, "START\tZOLKtoPDS.html\t" + SampleHelpPage(Home()).string() + "\n");
  kill(viewer, SIGTERM);
  waitpid(viewer, nullptr, 0);
  help_reset_for_tests();
}

// Another program holds the SQLite catalogue's exclusive lock through two conversions of a
// sample job in one window session: each waits for the lock within the whole bound, says so
// when it begins and when it gives up, and shows the lock as its failure; with the lock let go,
// the next conversion makes its product.
TEST_P(SampleWindow, EachConversionWaitsTheWholeBoundForAHeldLockAndNamesIt) {
  if (GetParam().type != DB_SQLITE) GTEST_SKIP() << "the dBase catalogue's files take no lock";
  Press("openButton2");
  Choose("Open File", (Work() / "ions.Z2P").string());
  ASSERT_EQ(guitest::TakeErrors(), Strings{}) << job->fileProblem();
  const fs::path file = Home() / "data" / "zolk.db3";
  const std::string lock = "the lock of the SQLite catalogue " + file.string();
  ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", "1");
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int conversion = 1; conversion <= 2; ++conversion) {
    SCOPED_TRACE("conversion " + std::to_string(conversion));
    testing::internal::CaptureStderr();
    PressButton("*do_Button");
    Widget shown = nullptr;
    window_test::PumpUntil(
        [&] { return (shown = window_test::FindShownShell("Error Encountered")) != nullptr; });
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(window_test::MessageOffScreen(window_test::FindWidget(shown, "dialog")), "");
    const std::string message = TakeMessage("Error Encountered");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(window_test::IsWrappedFrom(
        message, "ions.Z2P  DB_ERROR: ERROR - " + lock +
                     " is held by another process, and the 1 s a conversion may wait for "
                     "catalogue locks (ORMAK_CATALOGUE_LOCK_WAIT) are spent!.\n\n"))
        << message;
    EXPECT_NE(err.find("Catalogue: waiting for " + lock +
                       ", which another process holds (1 s at most)\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Catalogue: " + lock +
                       " is still held, and the run has waited 1 s for catalogue locks "
                       "(ORMAK_CATALOGUE_LOCK_WAIT): giving up\n"),
              std::string::npos)
        << err;
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  PressButton("*do_Button");
  const std::string status = TakeMessage("Status");
  EXPECT_EQ(status.rfind("The file ", 0), 0u) << status;
  EXPECT_NE(status.find(".CSV has been generated."), std::string::npos) << status;
}

// The dBase catalogue's files under a path one character past the longest the catalogue takes
// (255): the conversion of a sample job fails, and the "Error Encountered" dialog names the path
// and its limit, as standard output does in batch mode, not a bare status code.
TEST_P(SampleWindow, ACataloguePathPastItsLimitIsNamedInTheErrorDialog) {
  if (GetParam().type != DB_VEXOR) GTEST_SKIP() << "the SQL catalogues keep no catalogue files";
  const fs::path dbCfg = Home() / "config" / "DB.cfg";
  const std::string sampleDbCfg = e2e::FileText(dbCfg);
  const std::string above = (Home() / "data").string() + "/";
  const std::string below = "/DEMO/ORBITER/PLASMA/Database/ESA";
  const std::string databasePath = above + std::string(256 - above.size() - below.size(), 'd');
  std::ofstream(dbCfg, std::ios::binary)
      << std::regex_replace(sampleDbCfg, std::regex("\\$ORMAK_HOME/data/catalogue"), databasePath);
  UseInstallation(Environment(), Work());  // the configuration read afresh
  Press("openButton2");
  Choose("Open File", (Work() / "elec.Z2P").string());
  guitest::TakeErrors();
  testing::internal::CaptureStderr();
  PressButton("*do_Button");
  const std::string message = TakeMessage("Error Encountered");
  const std::string err = testing::internal::GetCapturedStderr();
  std::ofstream(dbCfg, std::ios::binary) << sampleDbCfg;
  UseInstallation(Environment(), Work());
  EXPECT_TRUE(window_test::IsWrappedFrom(
      message,
      "elec.Z2P  DB_ERROR: ERROR - dbZOLKGetFile - The path of the catalogue files of ELEC is "
      "longer than 255 characters: " +
          databasePath + below + "!.\n\n"))
      << message << err;
}

INSTANTIATE_TEST_SUITE_P(BackEnds, SampleWindow, ::testing::ValuesIn(kBackEnds),
                         [](const ::testing::TestParamInfo<BackEnd> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
