// The main window in process on the X server of the tests, over the end-to-end installation
// (source ABC with KEBO and MUBE descriptions and data, ABD without a KEBO file): its widgets and
// title, the refusals of Data Items, Create PDS File and Save, job files opened and refused,
// source changes through the "ZOLK Source" dialog, New, Delete, the conversion with its
// "Status", "Query?" and "Error Encountered" dialogs against the batch run's products, and help.
#include <gtest/gtest.h>

#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "dialogs/file_button_print.h"
#include "dialogs/zolk_source_dlg.h"
#include "engine/engine_report.h"
#include "gui/dsrc_form.h"
#include "gui/main_window.h"
#include "gui/pds_att_form.h"
#include "help/help_client.h"
#include "help/help_testing.h"
#include "tests/dialogs/file_menu_window.h"
#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/product.h"
#include "tests/gui/error_dialogs.h"
#include "tests/gui/item_rows.h"
#include "tests/gui/main_window_stage.h"
#include "tests/gui/window_steps.h"
#include "tests/support/window_harness.h"
#include "tools/fixtures/job_writer.h"

namespace {

using namespace zolk::fixtures;
using filemenu_test::ExpectedTitle;
using guitest::TakeMessage;
using guitest::UseInstallation;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

const char kNoSource[] = "The user has not selected the data source.  No action is taken.";
const char kNoItems[] =
    "The user has not selected any data item(s) to be processed.  No action is taken.";
// The product of TwoItemJob.
const char kTable[] = "ABC20040050307E_FLUS01.CSV";
const char kLabel[] = "ABC20040050307E_FLUS01.LBL";

// The job the tests open: sensors 0 and 1 of vinst over the data the installation holds.
JobFileDesc TwoItemJob(const std::string &vinst = "ABC") {
  return e2e::Job(vinst, "2004005 03 07 30", 3 * 3600 + 7 * 60 + 30, "2004005 04 00 00", 4 * 3600,
                  {JobSensorItem(0), JobSensorItem(1)});
}

std::string Slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The main window over the end-to-end installation.
class MainWindowTest : public guitest::MainWindowStage {
 protected:
  // The installation, with this process pointed at it and working in its work directory.
  static void SetUpTestSuite() {
    if (installation) return;
    installation = std::make_unique<e2e::Installation>();
    SourceOptions options;
    options.groups = {0, 0};  // "Flux", the group the job items name
    Source abc = RegularSource(options, 3, Msec(3, 7, 30), 10000);
    abc.kebo.sensors[0].component = "e-";
    abc.kebo.sensors[1].component = "p+";
    installation->Write(abc);
    fs::create_symlink(ZOLK_ORMAKHELP, installation->root() / "bin" / "ormakhelp");
    UseInstallation(installation->Environment({{"ORMAKHELP_IDLE_SECONDS", "120"}}),
                    installation->Work());
  }

  void SetUp() override { BuildWindow(); }

  void TearDown() override {
    MainWindowStage::TearDown();
    for (const auto &entry : fs::directory_iterator(installation->Work())) fs::remove(entry);
  }

  bool Sensitive(const char *path) { return window_test::IsSensitive(W(path)); }

  // Writes the job file name in the work directory and opens it through File > Open.
  std::string OpenJob(const std::string &name, const JobFileDesc &desc) {
    const std::string path = (installation->Work() / name).string();
    WriteJobFile(path, desc);
    Press("openButton2");
    Choose("Open File", path);
    return path;
  }

  // The rows of the items dialog's list.
  Strings ItemRows() {
    Dsrc_form *dialog = window->getDsrcDlg();
    return dialog ? window_test::ListItems(dialog->getDsrcList()) : Strings{};
  }
  // Whether the job's items and the dialog's companions are numbered 1, 2, ... in list order.
  bool RowsNumbered() {
    Dsrc_form *dialog = window->getDsrcDlg();
    return dialog && guitest::RowsNumbered(job->getDataList(), *dialog);
  }

  // Data Source: the "ZOLK Source" dialog's list.
  Widget SourceList() {
    PressButton("sourceButton");
    return W("sourceButton.zolkSourceDlg.zolkSourceForm.allList_sw.allList");
  }
  // Data Source, then the way down to the virtual instrument vinst (levels with a single
  // choice are passed by the dialog), then Ok.
  void ApplySource(const std::string &vinst) {
    Widget list = SourceList();
    for (const std::string name : {"SPACE", "M1", "E1", "INS", vinst.c_str()})
      guitest::SelectIfListed(list, name);
    PressSourceButton("apply");
  }
  // A button of the shown "ZOLK Source" dialog.
  void PressSourceButton(const char *name) {
    PressButton((std::string("sourceButton.zolkSourceDlg.zolkSourceForm.") + name).c_str());
  }

  static std::unique_ptr<e2e::Installation> installation;
};

std::unique_ptr<e2e::Installation> MainWindowTest::installation;

TEST_F(MainWindowTest, StartsWithItsTitleMenusAndButtons) {
  EXPECT_EQ(Title(), ExpectedTitle("untitled.Z2P"));
  EXPECT_EQ(IconName(), ExpectedTitle("untitled.Z2P"));
  struct Button {
    const char *name, *label;
    bool sensitive;
  };
  for (const Button &b :
       {Button{"time_button", "Time", true},
        Button{"file_att_button", "PDS File Attributes", false},
        Button{"sourceButton", "Data Source", true}, Button{"items_button", "Data Items", false}}) {
    EXPECT_EQ(window_test::LabelText(W(b.name)), b.label);
    EXPECT_EQ(Sensitive(b.name), b.sensitive) << b.name;
  }
  // The row reads Time, PDS File Attributes, Data Source, Data Items, left to right.
  Position x[4];
  const char *const row[] = {"time_button", "file_att_button", "sourceButton", "items_button"};
  for (int i = 0; i < 4; ++i) XtVaGetValues(W(row[i]), XmNx, &x[i], nullptr);
  EXPECT_TRUE(x[0] < x[1] && x[1] < x[2] && x[2] < x[3]);

  // File and Action at the left, Help the menu bar's help widget at the far right.
  Position file = 0, action = 0, help = 0;
  XtVaGetValues(W("menuBar.fileButtonPrint"), XmNx, &file, nullptr);
  XtVaGetValues(W("menuBar.action_button"), XmNx, &action, nullptr);
  XtVaGetValues(W("menuBar.help_button"), XmNx, &help, nullptr);
  EXPECT_TRUE(file < action && action < help) << file << " " << action << " " << help;
  EXPECT_EQ(window_test::LabelText(W("menuBar.fileButtonPrint")), "File");
  EXPECT_EQ(window_test::LabelText(W("menuBar.action_button")), "Action");
  EXPECT_EQ(window_test::LabelText(W("menuBar.help_button")), "Help");
  Widget helpWidget = nullptr;
  XtVaGetValues(menuBar, XmNmenuHelpWidget, &helpWidget, nullptr);
  EXPECT_EQ(helpWidget, W("menuBar.help_button"));
  EXPECT_EQ(window_test::LabelText(W("*do_Button")), "Create PDS File");
  EXPECT_EQ(window_test::LabelText(W("*help_about")), "About...");
  EXPECT_EQ(window_test::LabelText(W("*help_Index")), "HelpIndex...");

  PressButton("*help_about");
  Widget about = window_test::FindShownShell("About...");
  ASSERT_NE(about, nullptr);
  Widget box = window_test::FindWidget(about, "dialog");
  unsigned char type = 0;
  XtVaGetValues(box, XmNdialogType, &type, nullptr);
  EXPECT_EQ(type, XmDIALOG_INFORMATION);
  EXPECT_EQ(TakeMessage("About...").rfind("ZOLKtoPDS v1.0", 0), 0u);

  Press("printButton");
  EXPECT_EQ(guitest::TakeErrors(),
            Strings{"The PRINT option is not supported by this application."});
}

TEST_F(MainWindowTest, DataItemsWithoutADataKeyIsRefused) {
  PressButton("items_button");  // as if it were sensitive
  EXPECT_EQ(guitest::TakeErrors(),
            Strings{"Selected data source is invalid. Data Items can not be selected."});
  EXPECT_EQ(window->getDsrcDlg(), nullptr);
  EXPECT_TRUE(window_test::ShellsByTitle("Data Items").empty());
}

TEST_F(MainWindowTest, CreatePdsFileRefusesAJobWithoutSourceThenOneWithoutItems) {
  PressButton("*do_Button");
  EXPECT_EQ(guitest::TakeErrors(), Strings{kNoSource});
  ApplySource("ABC");
  ASSERT_TRUE(job->getDefined());
  PressButton("*do_Button");
  EXPECT_EQ(guitest::TakeErrors(), Strings{kNoItems});
  EXPECT_FALSE(fs::exists(kTable));
}

TEST_F(MainWindowTest, SaveWarnsWithoutSourceOrItemsAndTheMenuReportsTheRefusedSave) {
  const std::string path = (installation->Work() / "saved.Z2P").string();
  // Both dialogs show; they are found in widget order: the menu's first.
  auto expectRefusal = [&](const std::string &warning) {
    Strings errors = guitest::TakeErrors();
    ASSERT_EQ(errors.size(), 2u);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors[0].rfind("Error while saving " + path + "!", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], warning);
    EXPECT_FALSE(fs::exists(path));
  };
  Press("saveButton2");  // untitled: Save As
  Choose("Save As", path);
  expectRefusal("The user must select a data source before the SAVE option can be invoked.");

  ApplySource("ABC");
  Press("saveButton2");  // named by the refused Save As: no dialog
  EXPECT_FALSE(FileDialogShown("Save As"));
  expectRefusal(
      "The user must select data item(s) to be processed before the SAVE option can be "
      "invoked.");
}

TEST_F(MainWindowTest, OpeningAJobFileRebuildsTheItemsDialogAndEnablesBothButtons) {
  PressButton("time_button");  // the time dialog exists before the job is opened
  // A long directory name: the title takes the file's name, however long the path.
  const fs::path dir = installation->Work() / std::string(200, 'd');
  fs::create_directory(dir);
  const std::string path = (dir / "run1.Z2P").string();
  JobFileDesc desc = TwoItemJob();
  desc.items.push_back(JobSensorItem(0));
  WriteJobFile(path, desc);
  Press("openButton2");
  Choose("Open File", path);
  EXPECT_TRUE(guitest::TakeErrors().empty()) << job->fileProblem();

  EXPECT_EQ(Title(), ExpectedTitle("run1.Z2P"));
  EXPECT_EQ(job->getDataList().size(), 3u);
  EXPECT_EQ(ItemRows(), (Strings{"  Flux.e-", "  Flux.p+", "  Flux.e-"}));
  EXPECT_TRUE(RowsNumbered());
  EXPECT_EQ(window->getDsrcDlg()->getQvtSrc(), 0);
  EXPECT_TRUE(Sensitive("items_button"));
  EXPECT_TRUE(Sensitive("file_att_button"));
  EXPECT_NE(window->getFileAttDlg(), nullptr);
  EXPECT_EQ(window_test::FieldText(W("time_button.timeDialog.timeDialog.startTimeForm.sYear"
                                     ".textfield")),
            "2004");

  // Data Items shows the rebuilt dialog; PDS File Attributes the label dialog.
  PressButton("items_button");
  EXPECT_NE(window_test::FindShownShell("Data Items"), nullptr);
  PressButton("file_att_button");
  EXPECT_NE(window_test::FindShownShell("PDS Label File Information"), nullptr);
  fs::remove_all(dir);
}

TEST_F(MainWindowTest, AJobFileOfManyItemsOpensWithOneRowEachAndTheLastSelected) {
  JobFileDesc desc = TwoItemJob();
  const int count = 3000;
  desc.items.clear();
  for (int i = 0; i < count; ++i) desc.items.push_back(JobSensorItem(i % 2));
  OpenJob("many.Z2P", desc);
  ASSERT_TRUE(guitest::TakeErrors().empty()) << job->fileProblem();

  const Strings rows = ItemRows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(count));
  EXPECT_EQ(rows.front(), "  Flux.e-");
  EXPECT_EQ(rows.back(), "  Flux.p+");
  EXPECT_TRUE(RowsNumbered());
  Widget list = window->getDsrcDlg()->getDsrcList();
  int *selected = nullptr;
  int selectedCount = 0;
  ASSERT_TRUE(XmListGetSelectedPos(list, &selected, &selectedCount));
  EXPECT_EQ(std::vector<int>(selected, selected + selectedCount), std::vector<int>{count});
  XtFree(reinterpret_cast<char *>(selected));
  EXPECT_EQ(window->getDsrcDlg()->getQvtSrc(), 0);
  EXPECT_TRUE(Sensitive("file_att_button"));
}

TEST_F(MainWindowTest, AJobFileWithoutItemsOrThatDoesNotReadChangesNothing) {
  const std::string good = OpenJob("good.Z2P", TwoItemJob());
  ASSERT_TRUE(guitest::TakeErrors().empty()) << job->fileProblem();
  PressButton("items_button");
  Dsrc_form *dialog = window->getDsrcDlg();
  const Strings rows = ItemRows();

  JobFileDesc empty = TwoItemJob();
  empty.items.clear();
  JobFileDesc broken = TwoItemJob();
  broken.itemCount = 3;  // more items announced than written
  struct Case {
    const char *name;
    JobFileDesc desc;
    const char *reason;
  };
  for (const Case &c : {Case{"empty.Z2P", empty, "holds no data items"},
                        Case{"broken.Z2P", broken, "NUM_SOURCES_DEFINED"}}) {
    const std::string path = OpenJob(c.name, c.desc);
    const Strings errors = guitest::TakeErrors();
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(errors[0].rfind("Error while opening " + path + "!", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_EQ(Title(), ExpectedTitle("good.Z2P")) << c.name;
    EXPECT_STREQ(job->getFileName(), good.c_str());
    EXPECT_EQ(job->getDataList().size(), 2u);
    EXPECT_EQ(window->getDsrcDlg(), dialog) << c.name;
    EXPECT_EQ(ItemRows(), rows);
    EXPECT_TRUE(RowsNumbered());
    EXPECT_TRUE(window_test::IsShown(XtParent(dialog->baseWidget())));
  }
  // The dialog still works on the job's items: selecting and deleting a row.
  window_test::SelectListItem(dialog->getDsrcList(), 1);
  window_test::Press(window_test::FindWidget(dialog->baseWidget(), "*deleteb"));
  EXPECT_EQ(job->getDataList().size(), 1u);
  EXPECT_TRUE(RowsNumbered());
}

TEST_F(MainWindowTest, ASourceWithoutKeboDescriptionKeepsTheButtonsAndItsConversionErrorShows) {
  OpenJob("abd.Z2P", TwoItemJob("ABD"));
  EXPECT_EQ(guitest::TakeErrors(), Strings{"Error returned from KEBO for SOURCE flag."});
  EXPECT_EQ(job->getDataList().size(), 2u);
  EXPECT_TRUE(job->getDefined());
  EXPECT_EQ(ItemRows().size(), 2u);
  EXPECT_FALSE(Sensitive("items_button"));
  EXPECT_FALSE(Sensitive("file_att_button"));

  PressButton("*do_Button");
  const std::string message = TakeMessage("Error Encountered");
  EXPECT_EQ(message.rfind("abd.Z2P  ", 0), 0u) << message;
  // The window stays usable with the job as it was.
  EXPECT_EQ(job->getDataList().size(), 2u);
  EXPECT_TRUE(job->getDefined());
  PressButton("*do_Button");
  EXPECT_EQ(TakeMessage("Error Encountered"), message);
  EXPECT_EQ(CurrentEngineReport().AskYesNo("batch again?"), true);  // the window's report went
}

TEST_F(MainWindowTest, TheSameSourceKeepsTheItemsAnotherClearsThemNoKeyClearsTheJobsKey) {
  OpenJob("run.Z2P", TwoItemJob());
  ASSERT_EQ(job->getDataList().size(), 2u);
  const DataKey abc = job->getDataKey();

  ApplySource("ABC");
  EXPECT_EQ(job->getDataList().size(), 2u);
  EXPECT_EQ(ItemRows().size(), 2u);
  EXPECT_TRUE(Sensitive("file_att_button"));

  ApplySource("ABD");
  EXPECT_EQ(job->getDataKey(), e2e::KeyOf("ABD"));
  EXPECT_NE(job->getDataKey(), abc);
  EXPECT_TRUE(job->getDefined());
  EXPECT_TRUE(job->getDataList().empty());
  EXPECT_TRUE(ItemRows().empty());
  EXPECT_TRUE(window->getDsrcDlg()->getGuiList().empty());
  EXPECT_EQ(window->getDsrcDlg()->getDataSrc(), e2e::KeyOf("ABD"));
  EXPECT_TRUE(Sensitive("items_button"));
  EXPECT_FALSE(Sensitive("file_att_button"));

  // The instrument level with nothing chosen below it: no virtual instrument, no key.
  SourceList();
  PressSourceButton("instButton");
  PressSourceButton("apply");
  EXPECT_EQ(job->getDataKey(), 0u);
  EXPECT_FALSE(job->getDefined());
  EXPECT_FALSE(Sensitive("items_button"));
  EXPECT_FALSE(Sensitive("file_att_button"));
}

TEST_F(MainWindowTest, NewEmptiesTheJobAndRebuildsTheDialogsOverIt) {
  PressButton("time_button");
  OpenJob("run.Z2P", TwoItemJob());
  PressButton("sourceButton");
  ASSERT_NE(window->getSourceDlg(), nullptr);
  ASSERT_TRUE(Sensitive("items_button"));

  Press("newButton2");
  EXPECT_EQ(Title(), ExpectedTitle("untitled.Z2P"));
  EXPECT_TRUE(job->getDataList().empty());
  EXPECT_EQ(job->getDataKey(), 0u);
  EXPECT_EQ(job->getZolkData()->items[ZS_VIRTUAL_INSTRUMENT].text, std::string());
  EXPECT_FALSE(Sensitive("items_button"));
  EXPECT_FALSE(Sensitive("file_att_button"));
  EXPECT_EQ(window->getDsrcDlg(), nullptr);
  EXPECT_EQ(window->getSourceDlg(), nullptr);
  ASSERT_NE(window->getFileAttDlg(), nullptr);
  EXPECT_FALSE(window_test::IsShown(XtParent(window->getFileAttDlg()->baseWidget())));
  EXPECT_EQ(window_test::FieldText(W("time_button.timeDialog.timeDialog.startTimeForm.sYear"
                                     ".textfield")),
            std::to_string(job->getTimeData()->startYear));
  EXPECT_NE(job->getTimeData()->startYear, 2004);

  // The source dialog comes back over the new, empty source block.
  ApplySource("ABC");
  EXPECT_EQ(job->getDataKey(), e2e::KeyOf("ABC"));
  EXPECT_TRUE(Sensitive("items_button"));
}

TEST_F(MainWindowTest, CreatePdsFileWritesWhatTheBatchRunWritesAndAsksBeforeOverwriting) {
  OpenJob("run.Z2P", TwoItemJob());
  PressButton("*do_Button");
  EXPECT_EQ(TakeMessage("Status"), std::string("The file ") + kTable + " has been generated.");
  EXPECT_FALSE(job->getDataList().empty());
  const std::string table = Slurp(kTable), label = Slurp(kLabel);
  ASSERT_FALSE(table.empty());
  ASSERT_FALSE(label.empty());

  // An existing table: No leaves both files alone.
  std::ofstream(kTable, std::ios::binary | std::ios::trunc) << "kept";
  auto question = window_test::AnswerNextQuestion(window_test::Answer::No);
  PressButton("*do_Button");
  EXPECT_TRUE(question->seen);
  EXPECT_EQ(question->message, std::string("Overwrite the file ") + kTable + "? ");
  EXPECT_EQ(Slurp(kTable), "kept");
  EXPECT_EQ(window_test::FindShownShell("Status"), nullptr);

  // Yes writes it again.
  question = window_test::AnswerNextQuestion(window_test::Answer::Yes);
  PressButton("*do_Button");
  EXPECT_TRUE(question->seen);
  EXPECT_EQ(TakeMessage("Status"), std::string("The file ") + kTable + " has been generated.");
  EXPECT_EQ(Slurp(kTable), table);

  // The batch run of the same job file writes the same products.
  fs::remove(kTable);
  fs::remove(kLabel);
  const e2e::RunResult run = installation->RunProgram({"-FName", "run"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Slurp(kTable), table);
  EXPECT_EQ(e2e::MaskCreationTime(Slurp(kLabel)), e2e::MaskCreationTime(label));
}

TEST_F(MainWindowTest, DeleteAsksAndRemovesOnlyTheChosenFile) {
  const fs::path keep = installation->Work() / "keep.Z2P", gone = installation->Work() / "gone.Z2P";
  WriteJobFile(keep, TwoItemJob());
  WriteJobFile(gone, TwoItemJob());
  for (window_test::Answer answer : {window_test::Answer::No, window_test::Answer::Yes}) {
    auto question = window_test::AnswerNextQuestion(answer);
    Press("deleteButton2");
    Choose("Delete File", gone.string());
    EXPECT_TRUE(question->seen);
    EXPECT_EQ(question->message, "Are you sure you wish to delete " + gone.string() + "?");
    EXPECT_EQ(fs::exists(gone), answer == window_test::Answer::No);
    EXPECT_TRUE(fs::exists(keep));
  }
}

TEST_F(MainWindowTest, HelpIndexStartsTheHelpServerAndWithoutHomeIsRefused) {
  OpenJob("run.Z2P", TwoItemJob());
  help_reset_for_tests();
  {
    ScopedEnv noHome("HOME", nullptr);
    PressButton("*help_Index");
    const Strings errors = guitest::TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], help_last_error());
    EXPECT_NE(errors[0].find("HOME"), std::string::npos) << errors[0];
    EXPECT_EQ(help_viewer_pid(), 0);
  }
  // The window and the job are still there.
  EXPECT_EQ(job->getDataList().size(), 2u);

  fs::remove(installation->Log());
  PressButton("*help_Index");
  EXPECT_TRUE(guitest::TakeErrors().empty()) << help_last_error();
  const pid_t viewer = help_viewer_pid();
  ASSERT_GT(viewer, 0);
  std::vector<std::vector<std::string>> records;
  window_test::PumpUntil([&] { return !(records = installation->LogRecords()).empty(); });
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], (Strings{"START", "ZOLKtoPDS.html", ""}));  // no page installed
  kill(viewer, SIGTERM);
  waitpid(viewer, nullptr, 0);
  help_reset_for_tests();
}

TEST_F(MainWindowTest, TheDialogsHaveTheirResourcePaths) {
  OpenJob("run.Z2P", TwoItemJob());
  struct Case {
    const char *button;
    const char *path;  // below the application shell "ZOLKtoPDS"
  };
  for (const Case &c : {
           Case{"time_button",
                "topLevelShell.ZOLKtoPDS_form.time_button.timeDialog.timeDialog.startTimeForm.sYear"
                ".textfield"},
           Case{"sourceButton",
                "topLevelShell.ZOLKtoPDS_form.sourceButton.zolkSourceDlg.zolkSourceForm.allList_sw"
                ".allList"},
           Case{"items_button",
                "topLevelShell.ZOLKtoPDS_form.dsrc_dlg.dsrc_form.dsrc_scroll.dsrc_list"},
           Case{"file_att_button",
                "topLevelShell.ZOLKtoPDS_form.file_att_dlg.Pds_att_form.target_name"},
       }) {
    PressButton(c.button);
    EXPECT_NE(window_test::FindWidget(window_test::AppShell(), c.path), nullptr) << c.path;
  }
}

}  // namespace
