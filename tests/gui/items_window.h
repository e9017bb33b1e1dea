// What the Data Items and Data Attributes tests share: the installation with the KEBO
// descriptions of their sources, and a stand-in main window (a form with "file_att_button")
// that owns the job and builds the Data Items dialog under "dsrc_dlg" as the main window does.
//
// Sources: ABC is a ZOLK source with scans, catalogued with a MUBE description so that items can
// be added to it; ABD has no scans, no catalogued description and kAbdGroups groups (the first
// "Ions" with sensor 0 "H+"); ABE states 40000 groups; ABF has no KEBO file.
// ABC's groups, in order: "Ions" (sensors 0 "H+" and 2 "He+"), "Electrons" (1 "N/A" and 3
// "N / A"), "Derived" (QVT sensors 4, 5, 6 and 9), "Broken" (7 without a SOURCE flag, 8 with a
// 45-character component name). Every sensor sweeps scan 0 (units 7 and 8).
#pragma once

#include <gtest/gtest.h>

#include <Xm/Xm.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "engine/job.h"
#include "gui/dsrc_form.h"
#include "gui/items_owner.h"
#include "tests/gui/error_dialogs.h"

namespace guitest {

// ABC's sensors.
enum AbcSensor {
  H_PLUS = 0,
  ELECTRONS_NA = 1,
  HE_PLUS = 2,
  ELECTRONS_SPACED_NA = 3,
  QVT_ONE = 4,      // QVT file "one.qvt"
  QVT_TWO = 5,      // QVT file "two.qvt"
  QVT_ONE_TOO = 6,  // QVT file "one.qvt"
  NO_FLAG = 7,      // no SOURCE flag
  LONG_NAME = 8,
  QVT_NO_FILE = 9,  // QVT, no file name
};

// The 45-character component name of LONG_NAME.
extern const char kLongComponent[];
// ABD's number of groups: more than a list once showed.
enum { kAbdGroups = 120 };

// Makes the installation once and points the process at it.
void InstallItemSources();
DataKey Abc();
DataKey Abd();
DataKey Abe();
DataKey Abf();

// An item as a job file holds it: group and component rows, KEBO sensor, data and scan unit
// rows; the rest are Att_Data's defaults but the extra rows (Mask and Ancillary).
struct ItemSpec {
  int group, component, sensor, dataUnit, scanUnit;
  int rows = 0;
};

class ItemsWindow : public ::testing::Test, public ItemsDialogOwner {
 protected:
  static void SetUpTestSuite() { InstallItemSources(); }
  void SetUp() override;
  void TearDown() override;

  ZOLKtoPDSdata *getDataPtrs() override { return job.get(); }
  Widget getFileAttButton() override { return fileAttButton; }

  // A new job for key and its Data Items dialog, shown (the previous ones are deleted).
  void Open(DataKey key);
  // Deletes the dialog (and its companions) and the job.
  void Close();
  // Puts items into the job and shows them (ShowItems).
  void Load(const std::vector<ItemSpec> &items);
  // A new job read from the job file at path, and its Data Items dialog showing its items.
  void OpenJobFile(const std::string &path);
  // Gives the dialog one row per item of the job and its QVT source flag from the first item,
  // as the main window does after reading a job file.
  void ShowItems();

  // A widget of the Data Items form by its path.
  Widget W(const std::string &path);
  std::vector<std::string> Rows();
  // The selected row of the Data Items list (0: none).
  int SelectedRow();
  bool Shown(Widget w);
  bool DialogShown() { return Shown(form); }
  // Presses an entry or button of the Data Items form, named by widget name.
  void Press(const char *name);
  // The attributes dialog of row row (null until opened).
  Att_form *Attributes(int row);
  // Selects row and presses "Attributes"; answers the row's attributes dialog.
  Att_form *OpenAttributes(int row);
  // Whether the rows of the items and companions count 1, 2, ... in list order.
  bool RowsNumbered();

  // The Data Items dialog of the job under a new "dsrc_dlg" shell, shown.
  void MakeDialog();

  Widget shell = nullptr, mainForm = nullptr, fileAttButton = nullptr, dsrcShell = nullptr;
  Widget form = nullptr;
  std::unique_ptr<ZOLKtoPDSdata> job;
  std::unique_ptr<Dsrc_form> dialog;
};

}  // namespace guitest
