// The "Data Items" dialog on a real display over fixture KEBO descriptions: where insertions go
// and what they open, deletion, the row texts, the QVT input field, and the refusals of Ok and
// Cancel (all sensors with several rows, ZOLK and QVT items together, different QVT files, a
// KEBO failure).
#include <gtest/gtest.h>

#include <Xm/List.h>
#include <Xm/ToggleB.h>

#include <set>
#include <string>

#include "gui/att_form.h"
#include "tests/gui/items_window.h"
#include "tests/support/window_harness.h"

namespace {

using guitest::ItemSpec;
using guitest::TakeErrors;

// Each test opens its own job and dialog through Open; the base fixture's TearDown closes whatever
// the last Open left.
class ItemsDialog : public guitest::ItemsWindow {
 protected:
  // Inserts through the Insertion menu entry; answers the row of the new item (0: none).
  int Insert(const char *entry) {
    // Item addresses are recorded before the press so that the new item is found by identity, not
    // by row, because an insertion can shift the rows of the items after it.
    std::set<const Dsrc_Data *> before;
    for (const auto &item : job->getDataList()) before.insert(item.get());
    Press(entry);
    for (const auto &item : job->getDataList())
      if (!before.count(item.get())) return item->getRow();
    // No item that was unknown before the press means the insertion was refused, as when the KEBO
    // lookup or the label inference fails.
    return 0;
  }
  Widget Toggle() { return W("all_sensors"); }
  Widget QvtField() { return W("qvt_inp_ctrl"); }
  // Ok or Cancel, then the error messages it gave.
  std::vector<std::string> Conclude(const char *button) {
    // Errors are read only after the press so that a refusal made by either button is caught.
    // TakeErrors also dismisses them, leaving none for the next check.
    Press(button);
    return TakeErrors();
  }
};

// The all-sensors test compares against this text with IsWrappedFrom, not with equality.
const char kAllSensorsRefusal[] =
    "All sensors cannot be selected if more than 1 source is selected.  Either change the "
    "Select All Sensor option or delete all sources except for one.";
// The expected refusal for both orders of a ZOLK and a QVT item.
const char kMixtureRefusal[] =
    "ZOLK and QVT data products cannot be selected together.  Delete either the QVT or ZOLK "
    "items.";
// The expected refusal when two QVT items name different files, as QVT_ONE and QVT_TWO do.
const char kQvtFilesRefusal[] =
    "Data products from different QVT's cannot be selected together.  Trim the list to "
    "products from a single QVT file.";

TEST_F(ItemsDialog, InsertionsGoWhereTheMenuEntrySaysSelectTheRowAndOpenItsAttributes) {
  // rows is how many items exist before the insertion, selected is the selected row (0 when none),
  // and expected is the row the new item must take. For example, iafter with 3 rows and row 2
  // selected expects 3, which pushes the old third row to 4.
  const struct Case {
    const char *entry;
    int rows, selected, expected;
  } cases[] = {
      {"iafter", 0, 0, 1}, {"ibefore", 0, 0, 1}, {"ifirst", 0, 0, 1},  {"ilast", 0, 0, 1},
      {"iafter", 3, 0, 4}, {"iafter", 3, 2, 3},  {"ibefore", 3, 0, 1}, {"ibefore", 3, 2, 2},
      {"ifirst", 3, 2, 1}, {"ilast", 3, 2, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " rows " + std::to_string(c.rows) + " selected " +
                 std::to_string(c.selected));
    // Open gives every case a fresh job and dialog, so no case sees the rows of another.
    Open(guitest::Abc());
    // ilast appends, so the i-th starting insertion must land at row i+1.
    for (int i = 0; i < c.rows; ++i) ASSERT_EQ(Insert("ilast"), i + 1);
    if (c.selected) {
      window_test::SelectListItem(dialog->getDsrcList(), c.selected);
    } else {
      // Clearing the selection checks where each entry puts an item when nothing is selected:
      // iafter appends (row 4 of 4), ibefore puts it first.
      XmListDeselectAllItems(dialog->getDsrcList());
    }
    EXPECT_EQ(Insert(c.entry), c.expected);
    EXPECT_EQ(SelectedRow(), c.expected);
    EXPECT_EQ(Rows().size(), static_cast<size_t>(c.rows + 1));
    // RowsNumbered checks both the job's items and the dialog's companions, so an insertion in the
    // middle must renumber the rows after it in both lists.
    EXPECT_TRUE(RowsNumbered());
    ASSERT_NE(Attributes(c.expected), nullptr);
    EXPECT_TRUE(Shown(Attributes(c.expected)->baseWidget()));
    // The title belongs to the attributes dialog's parent shell, so the window name is read
    // through XtParent.
    EXPECT_EQ(window_test::WindowName(XtParent(Attributes(c.expected)->baseWidget())),
              "Data Attributes");
    EXPECT_TRUE(TakeErrors().empty());
  }
}

TEST_F(ItemsDialog, ANewItemTakesTheKeboDefaultsAndTheLabelDefaults) {
  Open(guitest::Abc());
  // With no items, the attributes button and the all-sensors toggle start insensitive; the first
  // insertion must turn both on.
  EXPECT_FALSE(window_test::IsSensitive(W("attributes_button")));
  EXPECT_FALSE(window_test::IsSensitive(Toggle()));
  PDS_Data *labels = job->getFileAttData();
  // A non-default mission name is set first so the test can see the first item reset the label
  // values to their defaults.
  labels->setMissionName("Mars Express");
  ASSERT_EQ(Insert("ilast"), 1);
  // A row reads two spaces, the group name, a dot and the component name, here group Ions and
  // sensor H+ of ABC.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  Ions.H+"}));
  const Att_Data *item = job->getDataList().front()->getAttData();
  EXPECT_EQ(item->getKeboSensor(), guitest::H_PLUS);
  EXPECT_EQ(item->getDataUnit(), 2);  // its last unit
  EXPECT_EQ(item->getScanUnit(), 2);
  EXPECT_EQ(item->getMask(), ANCILLARY_PITCH_ANGLE | ANCILLARY_CALIBRATION);
  // The expected producer name is the contact of ABC's MUBE description, and the producer id is
  // ABC's experiment E1 followed by TEAM.
  EXPECT_STREQ(labels->getProdFullName(), "Jane Doe");
  EXPECT_STREQ(labels->getProdId(), "E1 TEAM");
  EXPECT_STREQ(labels->getMissionName(), "N/A");
  // The time placeholders stay unexpanded in the stored description.
  EXPECT_STREQ(labels->getDescription(),
               "This file contains data acquired for the virtual instrument ABC\n"
               "between $START_TIME and $STOP_TIME.\n");
  EXPECT_TRUE(window_test::IsSensitive(W("attributes_button")));
  EXPECT_TRUE(window_test::IsSensitive(Toggle()));
  // The label button follows the items at Ok.
  EXPECT_FALSE(window_test::IsSensitive(fileAttButton));
  EXPECT_TRUE(Conclude("ok_button").empty());
  EXPECT_TRUE(window_test::IsSensitive(fileAttButton));
  // A list of ZOLK items only gives QVT source 0, whereas an empty list gives -1 (see the deletion
  // test).
  EXPECT_EQ(dialog->getQvtSrc(), 0);
}

TEST_F(ItemsDialog, AnItemThatCannotBeMadeLeavesTheListAndTheJobAsTheyWere) {
  const struct Case {
    DataKey key;
    const char *message;
  } cases[] = {
      {guitest::Abf(), "Error returned from KEBO for attributes data"},              // no KEBO file
      {guitest::Abd(), "Error returned when inferring values for PDS file format"},  // no MUBE
  };
  // Every failed case must leave no row, no job item, no companion and no attributes shell, and
  // must not touch the label values.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    Open(c.key);
    job->getFileAttData()->setMissionName("Mars Express");
    // Stdout is captured and dropped around the failing insertion, which keeps what it prints out
    // of the test output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Insert("ilast"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{c.message}));
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(job->getDataList().empty());
    EXPECT_TRUE(dialog->getGuiList().empty());
    // A successful first insertion resets the mission name to N/A; a failed one must leave it as
    // set.
    EXPECT_STREQ(job->getFileAttData()->getMissionName(), "Mars Express");
    EXPECT_EQ(window_test::ShellsByTitle("Data Attributes").size(), 0u);
  }
}

TEST_F(ItemsDialog, DeletingRenumbersAndTheLastRowResetsTheControls) {
  Open(guitest::Abc());
  // ItemSpec groups count from 1: two Ions items and one Electrons item. Deleting row 2 (He+) must
  // leave H+ and Electrons as rows 1 and 2.
  Load({{1, 1, guitest::H_PLUS, 1, 1},
        {1, 2, guitest::HE_PLUS, 1, 1},
        {2, 1, guitest::ELECTRONS_NA, 1, 1}});
  window_test::SelectListItem(dialog->getDsrcList(), 2);
  Press("deleteb");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  Ions.H+", "  Electrons"}));
  EXPECT_TRUE(RowsNumbered());
  EXPECT_EQ(job->getDataList()[1]->getAttData()->getKeboSensor(), guitest::ELECTRONS_NA);
  Press("deleteb");  // nothing selected: nothing deleted
  EXPECT_EQ(Rows().size(), 2u);

  window_test::SelectListItem(dialog->getDsrcList(), 1);
  Press("deleteb");
  // The third argument False sets the toggle without running its callbacks, so only the final
  // deletion can have cleared it.
  XmToggleButtonSetState(Toggle(), True, False);
  window_test::SelectListItem(dialog->getDsrcList(), 1);
  Press("deleteb");
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(job->getDataList().empty());
  // The last deletion must undo what the first insertion enabled, and must put both the QVT field
  // and the QVT source back to -1.
  EXPECT_FALSE(XmToggleButtonGetState(Toggle()));
  EXPECT_FALSE(window_test::IsSensitive(Toggle()));
  EXPECT_FALSE(window_test::IsSensitive(W("attributes_button")));
  EXPECT_FALSE(XtIsManaged(QvtField()));
  EXPECT_FALSE(XtIsManaged(W("qvt_ctrl_label")));
  EXPECT_EQ(window_test::FieldText(QvtField()), "-1");
  EXPECT_EQ(dialog->getQvtSrc(), -1);
  // Attributes without a selection.
  window_test::Press(W("attributes_button"));
  EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"Attributes dialog cannot be accessed until "
                                                    "a data source is selected from the list."}));
}

TEST_F(ItemsDialog, AFreshCompanionListDeletesTheCompanionsButKeepsTheItems) {
  Open(guitest::Abc());
  Load({{1, 1, guitest::H_PLUS, 1, 1}, {2, 1, guitest::ELECTRONS_NA, 1, 1}});
  ASSERT_EQ(dialog->getGuiList().size(), 2u);
  // An attributes dialog is opened first so that the test can see InitializeGuiList destroy its
  // shell as well.
  ASSERT_NE(OpenAttributes(2), nullptr);
  ASSERT_EQ(window_test::ShellsByTitle("Data Attributes").size(), 1u);

  dialog->InitializeGuiList();
  // Pumping lets the shell destruction finish before the shells are counted.
  window_test::Pump();
  EXPECT_TRUE(dialog->getGuiList().empty());
  EXPECT_EQ(dialog->FindGuiSource(2), nullptr);
  EXPECT_TRUE(window_test::ShellsByTitle("Data Attributes").empty());
  EXPECT_EQ(job->getDataList().size(), 2u);
  dialog->InitializeGuiList();  // already empty
  EXPECT_TRUE(dialog->getGuiList().empty());

  // The rows get companions again as after reading a job file.
  dialog->CreateMatchingGui(2);
  // FixRowValues numbers the new companions. They come without attributes dialogs, which open only
  // when they are asked for.
  dialog->FixRowValues();
  EXPECT_TRUE(RowsNumbered());
  EXPECT_EQ(Attributes(2), nullptr);
  EXPECT_NE(OpenAttributes(2), nullptr);
}

TEST_F(ItemsDialog, RowsNameTheGroupAndTheComponentUnlessItIsNotAvailable) {
  Open(guitest::Abc());
  // N/A-like components show only the group name, and the 45-character component is cut to 40
  // characters. Group 9 and component 5 lie beyond ABC's tables and read "not in KEBO".
  Load({{1, 1, guitest::H_PLUS, 1, 1},
        {1, 2, guitest::HE_PLUS, 1, 1},
        {2, 1, guitest::ELECTRONS_NA, 1, 1},
        {2, 2, guitest::ELECTRONS_SPACED_NA, 1, 1},
        {4, 2, guitest::LONG_NAME, 1, 1},
        {9, 1, guitest::H_PLUS, 1, 1},
        {1, 5, guitest::H_PLUS, 1, 1}});
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "  Ions.H+", "  Ions.He+", "  Electrons", "  Electrons",
                        "  Broken." + std::string(guitest::kLongComponent).substr(0, 40),
                        "  Group 9 not in KEBO", "  Ions.Component 5 not in KEBO"}));
  EXPECT_TRUE(RowsNumbered());

  // No KEBO file, and a group count beyond what an item can hold.
  for (DataKey key : {guitest::Abf(), guitest::Abe()}) {
    Open(key);
    testing::internal::CaptureStdout();
    // For both keys the single row must read Kebo Error; stdout is dropped, as in the failed
    // insertion.
    Load({{1, 1, 0, 1, 1}});
    testing::internal::GetCapturedStdout();
    // The key is streamed into the failure message because both keys share one expectation.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"  Kebo Error"})) << key;
  }
}

TEST_F(ItemsDialog, TheQvtFieldTakesMinusOneAndWholeNumbersWithinSixteenBits) {
  Open(guitest::Abc());
  // Two QVT items that name the same file, one.qvt, give QVT source 1 and manage the QVT field,
  // which starts at -1.
  Load({{3, 1, guitest::QVT_ONE, 1, 1}, {3, 3, guitest::QVT_ONE_TOO, 1, 1}});
  EXPECT_EQ(dialog->getQvtSrc(), 1);
  EXPECT_TRUE(XtIsManaged(QvtField()));
  EXPECT_EQ(window_test::FieldText(QvtField()), "-1");
  const char *kNumeric = "Numeric Values Only.  Value is reset to -1.";
  const char *kInvalid = "Invalid Entry.  Value is reset to -1.";
  // shown is the field text after the check, and message is the expected error (null when there is
  // none). Of the negative values only -1 passes, and 32768 is one past the 16-bit maximum.
  const struct Case {
    const char *text, *shown, *message;
  } cases[] = {
      {"-1", "-1", nullptr},
      {"0", "0", nullptr},
      {"32767", "32767", nullptr},
      {"5-3", "5-3", nullptr},  // digits and minus signs pass; it counts as 5
      {"-5", "-1", kInvalid},
      {"12a", "-1", kNumeric},
      {"1.5", "-1", kNumeric},
      {"32768", "-1", "Invalid Entry.  Maximum value is 32767.  Value is reset to -1."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The losing-focus and activate callbacks must apply the same check, so every case runs
    // through both.
    for (const char *list : {XmNlosingFocusCallback, XmNactivateCallback}) {
      window_test::SetText(QvtField(), c.text);
      XtCallCallbacks(QvtField(), list, nullptr);
      EXPECT_EQ(window_test::FieldText(QvtField()), c.shown);
      EXPECT_EQ(TakeErrors(),
                c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    EXPECT_EQ(job->getQvtInputVariable(), -1);  // the job changes only at Ok
  }

  // Ok refuses a value the field did not check, and stores one it accepts.
  window_test::SetText(QvtField(), "70000");
  EXPECT_EQ(
      Conclude("ok_button"),
      (std::vector<std::string>{"Invalid Entry.  Maximum value is 32767.  Value is reset to -1."}));
  EXPECT_TRUE(DialogShown());
  EXPECT_EQ(job->getQvtInputVariable(), -1);
  // Ok accepts 5-3 and stores 5, the value the field check also counts it as.
  window_test::SetText(QvtField(), "5-3");
  EXPECT_TRUE(Conclude("ok_button").empty());
  EXPECT_FALSE(DialogShown());
  EXPECT_EQ(job->getQvtInputVariable(), 5);
  EXPECT_EQ(dialog->getQvtSrc(), 1);
  EXPECT_TRUE(window_test::IsSensitive(fileAttButton));

  // Cancel shows the job's value again.
  dialog->DlgShow();
  window_test::SetText(QvtField(), "77");
  EXPECT_TRUE(Conclude("cancel_button").empty());
  // Cancel shows 5, the job's value, rather than the typed 77.
  EXPECT_EQ(window_test::FieldText(QvtField()), "5");
  EXPECT_EQ(job->getQvtInputVariable(), 5);
}

TEST_F(ItemsDialog, OkAndCancelRefuseWhatAConversionWouldRefuse) {
  // refusal is the expected error text, and qvtSource is the QVT source flag after the button: 0
  // for ZOLK items, 1 for one QVT file and -1 for every refused list.
  const struct Case {
    const char *name;
    std::vector<ItemSpec> items;
    const char *refusal;  // null: accepted
    int qvtSource;
  } cases[] = {
      {"ZOLK items", {{1, 1, guitest::H_PLUS, 1, 1}, {1, 2, guitest::HE_PLUS, 1, 1}}, nullptr, 0},
      {"one QVT file",
       {{3, 1, guitest::QVT_ONE, 1, 1}, {3, 3, guitest::QVT_ONE_TOO, 1, 1}},
       nullptr,
       1},
      {"ZOLK and QVT",
       {{1, 1, guitest::H_PLUS, 1, 1}, {3, 1, guitest::QVT_ONE, 1, 1}},
       kMixtureRefusal,
       -1},
      {"QVT and ZOLK",
       {{3, 1, guitest::QVT_ONE, 1, 1}, {1, 1, guitest::H_PLUS, 1, 1}},
       kMixtureRefusal,
       -1},
      {"two QVT files",
       {{3, 1, guitest::QVT_ONE, 1, 1}, {3, 2, guitest::QVT_TWO, 1, 1}},
       kQvtFilesRefusal,
       -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Cancel is checked like Ok. Both must refuse the same lists, keep the dialog shown and leave
    // the label button insensitive.
    for (const char *button : {"ok_button", "cancel_button"}) {
      SCOPED_TRACE(button);
      // Each button gets a fresh job and dialog, because an accepted Ok or Cancel hides the
      // dialog.
      Open(guitest::Abc());
      Load(c.items);
      const std::vector<std::string> errors = Conclude(button);
      if (c.refusal) {
        EXPECT_EQ(errors, (std::vector<std::string>{c.refusal}));
        EXPECT_TRUE(DialogShown());
        EXPECT_FALSE(window_test::IsSensitive(fileAttButton));
      } else {
        EXPECT_TRUE(errors.empty());
        EXPECT_FALSE(DialogShown());
        EXPECT_TRUE(window_test::IsSensitive(fileAttButton));
      }
      EXPECT_EQ(dialog->getQvtSrc(), c.qvtSource);
    }
  }
}

TEST_F(ItemsDialog, AKeboFailureIsReportedAsItselfNotAsDifferentQvtFiles) {
  const struct Case {
    std::vector<ItemSpec> items;
    // message is only a prefix, compared through substr, so the full error may go on after the
    // KEBO text.
    std::string message;
  } cases[] = {
      {{{1, 1, guitest::H_PLUS, 1, 1}, {4, 1, guitest::NO_FLAG, 1, 1}},
       "The QVT flag of data item 2 cannot be read: KEBO: error: can't find sensor source flag"},
      {{{3, 1, guitest::QVT_ONE, 1, 1}, {3, 4, guitest::QVT_NO_FILE, 1, 1}},
       "The QVT file name of data item 2 cannot be read: KEBO: format error: QVT Path Name"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    Open(guitest::Abc());
    Load(c.items);
    const std::vector<std::string> errors = Conclude("ok_button");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, c.message.size()), c.message);
    EXPECT_TRUE(DialogShown());
    // A KEBO failure leaves the QVT source at -1, as a refused mixture does.
    EXPECT_EQ(dialog->getQvtSrc(), -1);
  }
}

TEST_F(ItemsDialog, AllSensorsWithTwoRowsRefusesOkAndCancelUntilOneIsLeft) {
  Open(guitest::Abc());
  Load({{1, 1, guitest::H_PLUS, 1, 1}, {1, 2, guitest::HE_PLUS, 1, 1}});
  // As in the deletion test, the toggle is set without notification, so the job's flag can change
  // only at an accepted Ok.
  XmToggleButtonSetState(Toggle(), True, False);
  for (const char *button : {"ok_button", "cancel_button"}) {
    const std::vector<std::string> errors = Conclude(button);
    ASSERT_EQ(errors.size(), 1u) << button;
    EXPECT_TRUE(window_test::IsWrappedFrom(errors[0], kAllSensorsRefusal)) << errors[0];
    EXPECT_TRUE(DialogShown()) << button;
  }
  // Neither refusal stored the toggle in the job.
  EXPECT_FALSE(job->getAllSensors());
  // Deleting row 2 leaves one source, so Ok is accepted and stores the flag.
  window_test::SelectListItem(dialog->getDsrcList(), 2);
  Press("deleteb");
  EXPECT_TRUE(Conclude("ok_button").empty());
  EXPECT_FALSE(DialogShown());
  EXPECT_TRUE(job->getAllSensors());
  // Shown again, the toggle shows the job's flag.
  job->setAllSensors(false);
  dialog->DlgShow();
  EXPECT_FALSE(XmToggleButtonGetState(Toggle()));
}

}  // namespace
