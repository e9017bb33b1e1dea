// The installation and the stand-in main window of the item dialog tests (see items_window.h).
#include "tests/gui/items_window.h"

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>

#include <optional>

#include "desc/mube/mube.h"
#include "engine/qvt_flag.h"
#include "tests/engine/job_installation.h"
#include "tests/gui/item_rows.h"
#include "tests/support/window_harness.h"
#include "tools/fixtures/desc_text_writer.h"
#include "tools/fixtures/kebo_instrument_writer.h"
#include "tools/fixtures/mube_description_writer.h"

namespace guitest {

using namespace zolk::fixtures;

// It is longer than the 40 characters a row shows of a component, so the row test can see the cut.
const char kLongComponent[] = "Component name of forty-five characters, long";

namespace {

// Builds a KEBO sensor named S followed by its number, with equal KEBO and MUBE numbers and scan
// 0. The source flag defaults to 'V', and nullopt leaves it out, as NO_FLAG needs.
KeboSensorDesc Sensor(int number, int group, const std::string &component, std::vector<int> units,
                      std::optional<char> source = 'V',
                      std::optional<std::string> qvtFile = std::nullopt) {
  KeboSensorDesc sensor;
  sensor.name = "S" + std::to_string(number);
  sensor.component = component;
  sensor.kebo_num = number;
  sensor.mube_num = number;
  sensor.group = group;
  sensor.scan = 0;
  sensor.unit_numbers = std::move(units);
  sensor.source = source;
  sensor.qvt_filename = std::move(qvtFile);
  return sensor;
}

KeboUnitDesc Unit(const char *description, const char *label) {
  KeboUnitDesc unit;
  unit.long_description = description;
  unit.label = label;
  return unit;
}

// units_index names a unit by its key in Units().
KeboScanUnitDesc ScanUnit(int unit) {
  KeboScanUnitDesc scanUnit;
  scanUnit.units_index = unit;
  return scanUnit;
}

// The keys are unit numbers, not positions: sensors use 1, 2 and 3, and the scan units use 7 and
// 8.
std::map<int, KeboUnitDesc> Units() {
  return {{1, Unit("Counts", "cnt")},
          {2, Unit("Flux", "1/cm2 s")},
          {3, Unit("Energy", "eV")},
          {7, Unit("Energy step", "eV")},
          {8, Unit("Velocity", "km/s")}};
}

KeboInstrumentDesc AbcInstrument() {
  KeboInstrumentDesc in;
  in.vinst = "ABC";
  in.experiment = "E1";
  in.data_type_mask = 0x24;  // pitch angle and calibration rows
  in.group_names = {"Ions", "Electrons", "Derived", "Broken"};
  // A sensor's group is an index from 0 into group_names, while items count groups from 1. H_PLUS
  // lists units 1 and 2, and a new H_PLUS item takes the last one, 2.
  in.sensors = {Sensor(H_PLUS, 0, "H+", {1, 2}),
                Sensor(ELECTRONS_NA, 1, "N/A", {2}),
                Sensor(HE_PLUS, 0, "He+", {3}),
                Sensor(ELECTRONS_SPACED_NA, 1, "N / A", {1}),
                Sensor(QVT_ONE, 2, "Q1", {1}, 'S', "one.qvt"),
                Sensor(QVT_TWO, 2, "Q2", {1}, 's', "two.qvt"),
                Sensor(QVT_ONE_TOO, 2, "Q3", {1}, 'S', "one.qvt"),
                Sensor(NO_FLAG, 3, "Unflagged", {1}, std::nullopt),
                Sensor(LONG_NAME, 3, kLongComponent, {1}),
                Sensor(QVT_NO_FILE, 2, "Q4", {1}, 'S')};
  in.scans = {{{}, {ScanUnit(7), ScanUnit(8)}}};
  in.units = Units();
  in.extra_fields = {IntField("instrument_dep", 1)};  // scans
  return in;
}

KeboInstrumentDesc AbdInstrument() {
  KeboInstrumentDesc in;
  in.vinst = "ABD";
  in.experiment = "E1";
  in.data_type_mask = 0x40;  // start azimuth rows
  in.group_names = {"Ions"};
  // The names G2 to G120 follow Ions, giving exactly kAbdGroups names.
  for (int g = 2; g <= kAbdGroups; ++g) in.group_names.push_back("G" + std::to_string(g));
  in.sensors = {Sensor(0, 0, "H+", {1, 3})};
  in.scans = {{{}, {ScanUnit(7)}}};
  in.units = Units();
  in.extra_fields = {IntField("instrument_dep", 0)};  // no scans
  return in;
}

// A group count no list of an item can hold.
KeboInstrumentDesc AbeInstrument() {
  KeboInstrumentDesc in;
  in.vinst = "ABE";
  in.group_names = {"Ions"};
  // num_groups states 40000 while group_names holds one name; the row test expects Kebo Error for
  // this source.
  in.num_groups = 40000;
  in.sensors = {Sensor(0, 0, "H+", {1})};
  in.units = Units();
  return in;
}

// Only ABC gets a catalogued MUBE description. Its contact is the producer full name that the
// new-item test expects.
MubeDescription AbcDescription() {
  MubeDescription d;
  d.mission = "M1";
  d.s_year = 2004;
  d.s_day = 123;
  d.s_msec = 0;
  d.e_year = 2004;
  d.e_day = 124;
  d.e_msec = 0;
  d.contact = {"Jane Doe"};
  MubeSensorDesc sensor;
  sensor.name = "S0";
  d.sensors = {sensor};
  MubeSetCounts(&d);
  return d;
}

}  // namespace

// The static flag limits the installation to one per process, although SetUpTestSuite calls this
// once for each suite.
void InstallItemSources() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  jobtest::Install();
  jobtest::WriteKebo(AbcInstrument());
  jobtest::WriteKebo(AbdInstrument());
  jobtest::WriteKebo(AbeInstrument());
  jobtest::UseSqliteWithDescription("ABC", AbcDescription());
}

DataKey Abc() { return jobtest::KeyOf("ABC"); }
DataKey Abd() { return jobtest::KeyOf("ABD"); }
DataKey Abe() { return jobtest::KeyOf("ABE"); }
DataKey Abf() { return jobtest::KeyOf("ABF"); }

void ItemsWindow::SetUp() {
  shell = window_test::MakeTopLevelShell();
  mainForm = XtVaCreateManagedWidget("ZOLKtoPDS_form", xmFormWidgetClass, shell, XmNwidth, 400,
                                     XmNheight, 100, nullptr);
  fileAttButton = XtVaCreateManagedWidget("file_att_button", xmPushButtonWidgetClass, mainForm,
                                          XmNsensitive, False, nullptr);
  ASSERT_TRUE(window_test::ShowShell(shell));
}

void ItemsWindow::TearDown() {
  // Close must run before the shell is destroyed, because it destroys dsrcShell, a descendant of
  // shell.
  Close();
  CloseMUBE();  // the descriptions new items opened
  XtDestroyWidget(shell);
  window_test::Pump();
}

void ItemsWindow::Open(DataKey key) {
  Close();
  job = std::make_unique<ZOLKtoPDSdata>();
  job->setDataKey(key);
  MakeDialog();
}

void ItemsWindow::OpenJobFile(const std::string &path) {
  Close();
  job = std::make_unique<ZOLKtoPDSdata>();
  // An ASSERT in a void helper returns only from this function, so on failure MakeDialog is
  // skipped while the calling test goes on.
  ASSERT_EQ(job->Open(path.c_str()), 1) << job->fileProblem();
  MakeDialog();
  ShowItems();
}

void ItemsWindow::MakeDialog() {
  const DataKey key = job->getDataKey();
  XtSetSensitive(fileAttButton, False);  // as a new main window has it
  dsrcShell = XtVaCreatePopupShell("dsrc_dlg", xmDialogShellWidgetClass, mainForm, XmNtitle,
                                   "Data Items", nullptr);
  // The dialog keeps a pointer to the job's item list, so the job must outlive the dialog.
  dialog = std::make_unique<Dsrc_form>("dsrc_form", &job->getDataList(), key);
  // this is passed as the dialog's owner, which reaches the job and the label button through
  // getDataPtrs and getFileAttButton.
  dialog->DlgCreate(dsrcShell, this);
  form = dialog->baseWidget();
  dialog->DlgShow();
  // Waits until the shell is mapped, so a test starts on a visible dialog.
  ASSERT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(dsrcShell); }));
}

void ItemsWindow::Close() {
  if (dialog) {
    // Companions are purged before the dialog is deleted, and the dialog is deleted before the job
    // whose list it points into.
    dialog->purgeZOLKGuis();
    dialog.reset();
    XtDestroyWidget(dsrcShell);
  }
  job.reset();
  window_test::Pump();
}

void ItemsWindow::Load(const std::vector<ItemSpec> &items) {
  for (const ItemSpec &spec : items) {
    // Items are built straight into the job without going through the dialog; ShowItems then gives
    // the dialog its rows.
    auto item = std::make_unique<Dsrc_Data>(0, job->getDataKey());
    Att_Data *a = item->getAttData();
    a->setGroup(static_cast<int16_t>(spec.group));
    a->setComponent(static_cast<int16_t>(spec.component));
    a->setKeboSensor(static_cast<int16_t>(spec.sensor));
    a->setDataUnit(static_cast<int16_t>(spec.dataUnit));
    a->setScanUnit(static_cast<int16_t>(spec.scanUnit));
    // rows sets both Mask and Ancillary, so the same extra rows are on in each.
    a->setMask(static_cast<uint8_t>(spec.rows));
    a->setAncillary(static_cast<uint8_t>(spec.rows));
    job->getDataList().push_back(std::move(item));
  }
  ShowItems();
}

void ItemsWindow::ShowItems() {
  const int count = static_cast<int>(job->getDataList().size());
  // Companions are made and numbered first, and list rows 1 to count are added afterwards in
  // order.
  dialog->CreateMatchingGui(count);
  dialog->FixRowValues();
  for (int row = 1; row <= count; ++row) dialog->ListAddNew(row);
  uint8_t flag = 0;
  // Only the first item's sensor decides the QVT flag, and only a lookup result of 1 sets it; any
  // other result keeps the dialog's value.
  if (count > 0 &&
      Z2P_get_qvt_flag(job->getDataKey(), &flag,
                       job->getDataList().front()->getAttData()->getKeboSensor()) == 1) {
    dialog->setQvtSrc(static_cast<int8_t>(flag));
  }
}

Widget ItemsWindow::W(const std::string &path) {
  // EXPECT_NE marks a missing widget without stopping the test, so callers still get null back.
  Widget w = window_test::FindWidget(form, path.c_str());
  EXPECT_NE(w, nullptr) << path;
  return w;
}

std::vector<std::string> ItemsWindow::Rows() {
  return window_test::ListItems(W("dsrc_scroll.dsrc_list"));
}

int ItemsWindow::SelectedRow() {
  int *positions = nullptr;
  int count = 0;
  // With nothing selected this returns 0. Otherwise it takes the first selected position, 1-based,
  // and frees the array that Motif allocated.
  if (!XmListGetSelectedPos(dialog->getDsrcList(), &positions, &count)) return 0;
  const int row = positions[0];
  XtFree(reinterpret_cast<char *>(positions));
  return row;
}

bool ItemsWindow::Shown(Widget w) {
  // Pumping first makes pending map and unmanage requests visible to the checks.
  window_test::Pump();
  return XtIsManaged(w) && window_test::IsShown(XtParent(w));
}

// The leading * lets the name match at any depth under the form.
void ItemsWindow::Press(const char *name) { window_test::Press(W(std::string("*") + name)); }

Att_form *ItemsWindow::Attributes(int row) {
  Dsrc_Gui *gui = dialog->FindGuiSource(row);
  // Null both for a row without a companion and for a companion whose attributes dialog was never
  // opened.
  return gui ? gui->getAttDlg() : nullptr;
}

Att_form *ItemsWindow::OpenAttributes(int row) {
  window_test::SelectListItem(dialog->getDsrcList(), row);
  window_test::Press(W("attributes_button"));
  return Attributes(row);
}

bool ItemsWindow::RowsNumbered() { return guitest::RowsNumbered(job->getDataList(), *dialog); }

}  // namespace guitest
