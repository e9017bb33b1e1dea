// The "Data Attributes" dialog on a real display over fixture KEBO descriptions: what it shows of
// an item, the cut-off checks, a sensor choice and Cancel, rows a job file gives that the
// description lacks, sources without scans, QVT items, and the extra rows through a saved job
// file.
#include <gtest/gtest.h>

#include <Xm/List.h>
#include <Xm/ToggleB.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gui/att_form.h"
#include "tests/engine/job_installation.h"
#include "tests/gui/items_window.h"
#include "tests/support/window_harness.h"
#include "tools/fixtures/job_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using guitest::ItemSpec;
using guitest::TakeErrors;

// Opens one item's attributes dialog over the ItemsWindow fixture and reads its widgets by name.
// Show must run before any helper that calls A().
class AttributesDialog : public guitest::ItemsWindow {
 protected:
  // Opens row row's attributes dialog and keeps it as the one A() looks in.
  void Show(int row) {
    attributes = OpenAttributes(row);
    ASSERT_NE(attributes, nullptr);
    ASSERT_TRUE(Shown(attributes->baseWidget()));
  }
  Widget A(const std::string &path) {
    // A failed lookup fails the test but the null widget is still returned, so the calls after it
    // see null.
    Widget w = window_test::FindWidget(attributes->baseWidget(), ("*" + path).c_str());
    EXPECT_NE(w, nullptr) << path;
    return w;
  }
  Widget List(const char *name) { return A(name); }
  // Gives the 1-based position of the first selected item, or 0 when nothing is selected.
  int Selected(const char *list) {
    int *positions = nullptr;
    int count = 0;
    // XmListGetSelectedPos returns False and allocates nothing when no item is selected. Otherwise
    // positions must be freed with XtFree.
    if (!XmListGetSelectedPos(List(list), &positions, &count)) return 0;
    const int row = positions[0];
    XtFree(reinterpret_cast<char *>(positions));
    return row;
  }
  std::vector<std::string> Items(const char *list) { return window_test::ListItems(List(list)); }
  std::string Text(const char *field) { return window_test::FieldText(A(field)); }
  bool Toggled(const char *name) { return XmToggleButtonGetState(A(name)); }
  bool Sensitive(const char *name) { return window_test::IsSensitive(A(name)); }
  // Presses Ok or Cancel; answers the error messages.
  std::vector<std::string> Press(const char *button) {
    window_test::Press(A(button));
    return TakeErrors();
  }
  // Reads the item's live data through the dialog. It therefore also shows changes the dialog
  // makes before Ok, as in the sensor-choice test.
  Att_Data *Item(int row) { return dialog->FindDataSource(row)->getAttData(); }

  Att_form *attributes = nullptr;
};

TEST_F(AttributesDialog, ShowsTheItemsSensorUnitsCutoffsAndOfferedRows) {
  Open(guitest::Abc());
  Load({{1, 2, guitest::HE_PLUS, 1, 2, ANCILLARY_PITCH_ANGLE}});
  // The cut-offs and mask are set before Show so the dialog shows them on opening. Cut-off texts
  // use CutoffText's two-decimal exponent form, e.g. -1.5 gives "-1.50e+00".
  Item(1)->setLowCut(-1.5f);
  Item(1)->setUpCut(250.0f);
  Item(1)->setMask(ANCILLARY_PITCH_ANGLE | ANCILLARY_CALIBRATION);
  Show(1);
  EXPECT_EQ(window_test::WindowName(XtParent(attributes->baseWidget())), "Data Attributes");
  EXPECT_STREQ(attributes->className(), "Att_form");
  // The resource path of the window's documentation.
  EXPECT_EQ(window_test::FindWidget(
                mainForm, "dsrc_dlg.dsrc_form.attributes_button.AttDlg.Att_form.group_list.group"),
            List("group"));
  EXPECT_EQ(window_test::FindWidget(mainForm, "dsrc_dlg.dsrc_form.dsrc_scroll.dsrc_list"),
            dialog->getDsrcList());
  EXPECT_EQ(Items("group"), (std::vector<std::string>{"Ions", "Electrons", "Derived", "Broken"}));
  EXPECT_EQ(Items("component"), (std::vector<std::string>{"H+", "He+"}));
  EXPECT_EQ(Items("data_units"), (std::vector<std::string>{"Energy (eV)"}));
  EXPECT_EQ(Items("scan_units"), (std::vector<std::string>{"Energy step (eV)", "Velocity (km/s)"}));
  EXPECT_EQ(Selected("group"), 1);
  EXPECT_EQ(Selected("component"), 2);
  EXPECT_EQ(Selected("data_units"), 1);
  EXPECT_EQ(Selected("scan_units"), 2);
  // Opening the dialog has already set these values in the item from the description.
  EXPECT_EQ(Item(1)->getDataVal2(), 3);
  EXPECT_EQ(Item(1)->getScanVal2(), 8);
  EXPECT_EQ(Text("low_cut"), "-1.50e+00");
  EXPECT_EQ(Text("up_cut"), "2.50e+02");
  EXPECT_TRUE(Sensitive("scan_units"));
  EXPECT_TRUE(Sensitive("ancillary_label"));
  // Pitch is on and calibration off, even though setMask above holds both bits; Load gave the item
  // pitch alone. The azimuth toggles are greyed for this sensor.
  const struct {
    const char *name;
    bool sensitive, on;
  } toggles[] = {{"calibration", true, false},
                 {"pitch", true, true},
                 {"stopAz", false, false},
                 {"startAz", false, false}};
  for (const auto &t : toggles) {
    EXPECT_EQ(Sensitive(t.name), t.sensitive) << t.name;
    EXPECT_EQ(Toggled(t.name), t.on) << t.name;
  }
}

TEST_F(AttributesDialog, OkRefusesCutoffsThatAreNotNumbersOrNotInOrder) {
  Open(guitest::Abc());
  Load({{1, 1, guitest::H_PLUS, 1, 1}});
  Show(1);
  const char *kLower = "Non-numeric data entry for Lower Cutoff Value is invalid.";
  const char *kUpper = "Non-numeric data entry for Upper Cutoff Value is invalid.";
  const char *kOrder = "Lower Cutoff must be less than Upper Cutoff.";
  // Lower is checked before upper, so a bad lower wins. Equal values are refused too, and "1e39"
  // is refused as it lies beyond a float.
  const struct Case {
    const char *low, *up, *message;
  } cases[] = {
      {"", "1", kLower},  {"abc", "1", kLower}, {"1", "", kUpper},     {"1", "x2", kUpper},
      {"1", "1", kOrder}, {"2", "1.5", kOrder}, {"1e39", "2", kLower},  // beyond a float
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.low) + " / " + c.up);
    window_test::SetText(A("low_cut"), c.low);
    window_test::SetText(A("up_cut"), c.up);
    EXPECT_EQ(Press("ok_button"), (std::vector<std::string>{c.message}));
    EXPECT_TRUE(Shown(attributes->baseWidget()));
    // A refused Ok stores nothing: the cut-offs stay at the defaults -3.0e38 and 3.0e38.
    EXPECT_EQ(Item(1)->getLowCut(), -3.0e38f);
    EXPECT_EQ(Item(1)->getUpCut(), 3.0e38f);
  }
  window_test::SetText(A("low_cut"), "-5.5");
  // Accepted as 1000, because only the leading number of the text counts.
  window_test::SetText(A("up_cut"), "1e3 V");
  EXPECT_TRUE(Press("ok_button").empty());
  EXPECT_FALSE(Shown(attributes->baseWidget()));
  EXPECT_EQ(Item(1)->getLowCut(), -5.5f);
  EXPECT_EQ(Item(1)->getUpCut(), 1000.0f);
}

TEST_F(AttributesDialog, ASensorChoiceResetsTheCutoffsSelectsTheFirstUnitsAndOkStoresIt) {
  Open(guitest::Abc());
  Load({{1, 1, guitest::H_PLUS, 2, 2}});
  Item(1)->setLowCut(1.0f);
  Item(1)->setUpCut(2.0f);
  Show(1);
  // A new group takes effect before Ok. The sensor and the change flag are written at once, the
  // cut-offs go back to their defaults, and the first units are selected.
  window_test::SelectListItem(List("group"), 2);
  EXPECT_EQ(Items("component"), (std::vector<std::string>{"N/A", "N / A"}));
  EXPECT_EQ(Selected("component"), 1);
  EXPECT_EQ(Item(1)->getKeboSensor(), guitest::ELECTRONS_NA);  // stored at once
  EXPECT_EQ(Item(1)->getChgSensor(), 1);
  EXPECT_EQ(Items("data_units"), (std::vector<std::string>{"Flux (1/cm2 s)"}));
  EXPECT_EQ(Selected("data_units"), 1);
  EXPECT_EQ(Selected("scan_units"), 1);
  EXPECT_EQ(Text("low_cut"), "-3.00e+38");
  EXPECT_EQ(Text("up_cut"), "3.00e+38");
  window_test::SelectListItem(List("scan_units"), 2);
  // Choosing a scan unit sets its own change flag.
  EXPECT_EQ(Item(1)->getChgUscan(), 1);

  // Ok stores the choices and clears both change flags back to 0.
  EXPECT_TRUE(Press("ok_button").empty());
  const Att_Data *item = Item(1);
  EXPECT_EQ(item->getGroup(), 2);
  EXPECT_EQ(item->getComponent(), 1);
  EXPECT_EQ(item->getKeboSensor(), guitest::ELECTRONS_NA);
  EXPECT_EQ(item->getDataUnit(), 1);
  EXPECT_EQ(item->getDataVal2(), 2);
  EXPECT_EQ(item->getScanUnit(), 2);
  EXPECT_EQ(item->getScanVal2(), 8);
  EXPECT_EQ(item->getLowCut(), -3.0e38f);
  EXPECT_EQ(item->getUpCut(), 3.0e38f);
  EXPECT_EQ(item->getChgSensor(), 0);
  EXPECT_EQ(item->getChgUscan(), 0);
  // The row shows the group alone, since ItemRowText drops an "N/A" component.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  Electrons"}));
}

TEST_F(AttributesDialog, CancelPutsBackTheSensorAndReloadsTheWidgets) {
  Open(guitest::Abc());
  Load({{1, 1, guitest::H_PLUS, 1, 1, ANCILLARY_PITCH_ANGLE | ANCILLARY_CALIBRATION}});
  Show(1);
  window_test::SelectListItem(List("group"), 3);  // Derived: QVT sensors
  EXPECT_EQ(Item(1)->getKeboSensor(), guitest::QVT_ONE);
  EXPECT_FALSE(Sensitive("ancillary_label"));
  EXPECT_FALSE(Sensitive("calibration"));
  EXPECT_FALSE(Sensitive("pitch"));
  EXPECT_TRUE(Toggled("pitch"));  // the states stay
  window_test::SetText(A("low_cut"), "7");

  // Cancel puts back the item's sensor, group and change flag, and reloads the widgets from the
  // item. The "7" typed in low_cut is dropped for the item's default.
  EXPECT_TRUE(Press("cancel_button").empty());
  EXPECT_FALSE(Shown(attributes->baseWidget()));
  EXPECT_EQ(Item(1)->getKeboSensor(), guitest::H_PLUS);
  EXPECT_EQ(Item(1)->getChgSensor(), 0);
  EXPECT_EQ(Item(1)->getGroup(), 1);
  EXPECT_EQ(Selected("group"), 1);
  EXPECT_EQ(Items("component"), (std::vector<std::string>{"H+", "He+"}));
  EXPECT_EQ(Selected("component"), 1);
  EXPECT_EQ(Text("low_cut"), "-3.00e+38");
  EXPECT_TRUE(Sensitive("calibration"));
  EXPECT_TRUE(Toggled("pitch"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  Ions.H+"}));
}

// Each item points past what the Abc description holds: group 9 or 0, component 5, data unit 0 or
// 3, scan unit 3. Ok must refuse it with the message for the first such field.
TEST_F(AttributesDialog, RowsTheDescriptionLacksShowNothingSelectedAndOkRefusesThem) {
  const struct Case {
    ItemSpec item;
    const char *message;
  } cases[] = {
      {{9, 1, guitest::H_PLUS, 1, 1}, "A Sensor Group must be selected."},
      {{0, 1, guitest::H_PLUS, 1, 1}, "A Sensor Group must be selected."},
      {{1, 5, guitest::H_PLUS, 1, 1}, "A Sensor must be selected."},
      {{1, 1, guitest::H_PLUS, 0, 1}, "A Data Unit must be selected."},
      {{1, 1, guitest::H_PLUS, 3, 1}, "A Data Unit must be selected."},
      {{1, 1, guitest::H_PLUS, 1, 3}, "A Scan Unit must be selected."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    Open(guitest::Abc());
    Load({c.item});
    Show(1);
    // A copy taken before Ok, so the checks below show that a refused Ok changes nothing.
    const Att_Data before = *Item(1);
    EXPECT_EQ(Press("ok_button"), (std::vector<std::string>{c.message}));
    EXPECT_TRUE(Shown(attributes->baseWidget()));
    EXPECT_EQ(Item(1)->getGroup(), before.getGroup());
    EXPECT_EQ(Item(1)->getComponent(), before.getComponent());
    EXPECT_EQ(Item(1)->getDataUnit(), before.getDataUnit());
    EXPECT_EQ(Item(1)->getScanUnit(), before.getScanUnit());
  }
  // The group out of range: nothing selected, no sensors; choosing a group mends it.
  Open(guitest::Abc());
  // Choosing group 1 selects the first component and units, and Ok then stores 1 for each.
  Load({{9, 1, guitest::H_PLUS, 7, 9}});
  Show(1);
  EXPECT_EQ(Selected("group"), 0);
  EXPECT_TRUE(Items("component").empty());
  EXPECT_EQ(Selected("data_units"), 0);
  EXPECT_EQ(Selected("scan_units"), 0);
  window_test::SelectListItem(List("group"), 1);
  EXPECT_TRUE(Press("ok_button").empty());
  EXPECT_EQ(Item(1)->getGroup(), 1);
  EXPECT_EQ(Item(1)->getComponent(), 1);
  EXPECT_EQ(Item(1)->getDataUnit(), 1);
  EXPECT_EQ(Item(1)->getScanUnit(), 1);
}

// The Abd description's source has no scans: the scan unit of -1 is kept, and its list stays empty
// and greyed.
TEST_F(AttributesDialog, WithoutScansTheScanUnitsAreGreyAndStayUnset) {
  Open(guitest::Abd());
  Load({{1, 1, 0, 2, -1, ANCILLARY_START_AZ}});
  Show(1);
  EXPECT_FALSE(Sensitive("scan_units"));
  EXPECT_FALSE(Sensitive("sunits_label"));
  EXPECT_TRUE(Items("scan_units").empty());
  EXPECT_EQ(Items("group").size(), static_cast<size_t>(guitest::kAbdGroups));  // all shown
  EXPECT_EQ(Items("data_units"), (std::vector<std::string>{"Counts (cnt)", "Energy (eV)"}));
  // The item's data unit 2 is selected on opening; choosing the sensor again resets it to 1.
  EXPECT_EQ(Selected("data_units"), 2);
  EXPECT_TRUE(Sensitive("startAz"));
  EXPECT_TRUE(Toggled("startAz"));
  EXPECT_FALSE(Sensitive("pitch"));
  window_test::SelectListItem(List("component"), 1);  // the same sensor chosen again
  EXPECT_EQ(Selected("data_units"), 1);
  EXPECT_TRUE(Press("ok_button").empty());
  EXPECT_EQ(Item(1)->getScanUnit(), -1);
  EXPECT_EQ(Item(1)->getDataUnit(), 1);
  EXPECT_EQ(Item(1)->getDataVal2(), 1);
  EXPECT_EQ(Item(1)->getAncillary(), ANCILLARY_START_AZ);
}

// For a QVT sensor, Ok writes an ancillary value of 0 even though the item was loaded with pitch
// and calibration.
TEST_F(AttributesDialog, AQvtItemWritesNoExtraRows) {
  Open(guitest::Abc());
  Load({{3, 1, guitest::QVT_ONE, 1, 1, ANCILLARY_PITCH_ANGLE | ANCILLARY_CALIBRATION}});
  Show(1);
  for (const char *name : {"ancillary_label", "calibration", "pitch", "stopAz", "startAz"})
    EXPECT_FALSE(Sensitive(name)) << name;
  EXPECT_TRUE(Press("ok_button").empty());
  EXPECT_EQ(Item(1)->getAncillary(), 0);
}

TEST_F(AttributesDialog, OkRefreshesItsOwnRowWhateverRowIsSelected) {
  Open(guitest::Abc());
  Load({{1, 1, guitest::H_PLUS, 1, 1}, {1, 2, guitest::HE_PLUS, 1, 1}});
  Show(1);
  // Moving the main list's selection to row 2 while row 1's dialog is open must not make Ok touch
  // row 2.
  window_test::SelectListItem(dialog->getDsrcList(), 2);
  window_test::SelectListItem(List("group"), 2);
  EXPECT_TRUE(Press("ok_button").empty());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  Electrons", "  Ions.He+"}));
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_EQ(Item(2)->getKeboSensor(), guitest::HE_PLUS);
}

TEST_F(AttributesDialog, ExtraRowsChosenByTheTogglesGoIntoTheSavedJobFile) {
  using namespace zolk::fixtures;
  ScratchDir dir;
  JobFileDesc file;
  file.time = JobTimeItems("2004123 10 20 30", 37230, "2004124 00 00 00", 0);
  file.source = JobSourceItems({"SPACE", "M1", "E1", "INS", "ABC"}, {1, 1, 1, 1, 1});
  // One sensor item whose ancillary data holds pitch and calibration, so both toggles start on.
  file.items = {JobSensorItem(0, 2, ANCILLARY_PITCH_ANGLE | ANCILLARY_CALIBRATION)};
  WriteJobFile(dir / "in.Z2P", file);
  OpenJobFile((dir / "in.Z2P").string());
  ASSERT_EQ(job->getDataKey(), guitest::Abc());
  Show(1);
  EXPECT_TRUE(Toggled("calibration"));
  EXPECT_TRUE(Toggled("pitch"));
  // The last False means no callback runs, so Ok has to read the toggle's state itself.
  XmToggleButtonSetState(A("calibration"), False, False);
  EXPECT_TRUE(Press("ok_button").empty());

  const std::string saved = (dir / "out.Z2P").string();
  // Save returns 1 on success; fileProblem explains a failure.
  ASSERT_EQ(job->Save(saved.c_str()), 1) << job->fileProblem();
  std::ifstream in(saved);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\n   ANCILLARY_DATA 4\n   TYPES_MASK 12\n"), std::string::npos)
      << text.str();
  // A fresh ZOLKtoPDSdata reads the saved file back: the ancillary is the pitch-angle bit alone,
  // and the mask stays 12.
  ZOLKtoPDSdata reread;
  ASSERT_EQ(reread.Open(saved.c_str()), 1) << reread.fileProblem();
  ASSERT_EQ(reread.getDataList().size(), 1u);
  EXPECT_EQ(reread.getDataList()[0]->getAttData()->getAncillary(), ANCILLARY_PITCH_ANGLE);
  EXPECT_EQ(reread.getDataList()[0]->getAttData()->getMask(), 12);
}

}  // namespace
