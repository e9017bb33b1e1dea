// Att_form: the widgets of the "Data Attributes" dialog, the KEBO lists of groups, sensors and
// units, and the transfer between the widgets and the item's attributes.
#include "gui/att_form.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "desc/kebo/kebo_codes.h"
#include "gui/dsrc_form.h"
#include "gui/form_parts.h"
#include "gui/kebo_names.h"
#include "ui/widget_helpers.h"

namespace {

// The class's resource data: no default resources, an empty application-default table.
String default_resources[] = {nullptr};
_UIAppDefault app_defaults[] = {{nullptr, nullptr, nullptr, nullptr}};
UIClassResources class_resources = {default_resources, app_defaults, true};

// Callbacks registered through records: the group, sensor and scan unit lists, Cancel and Ok.
constexpr int kCallbackCount = 5;

// The widest cut-offs, those of a new sensor.
constexpr float kLowestCutoff = -3.0e38f;
// Both limits lie inside the float range, whose largest finite value is about 3.4e38, so they are
// stored and shown without overflow.
constexpr float kHighestCutoff = 3.0e38f;

// Where the right column begins, right of the lists; its fields right of their labels.
constexpr int kLabelOffset = 30;
// Fields sit 130 pixels right of the group list and their labels 30, which leaves 100 pixels for
// each label's text; all four lists are built 186 wide.
constexpr int kFieldOffset = 130;
constexpr int kListWidth = 186;

}  // namespace

// owner stays null until DlgCreate, and Key() reads owner, so no list can be loaded before then.
Att_form::Att_form(const char *name, Att_Data *attributes)
    : UIComponent(name), attributes_(attributes) {}

// XtRemoveCallback matches both procedure and client data, so the same record address that create
// registered is passed; with _w null, create never ran and nothing was registered.
Att_form::~Att_form() {
  if (_w) XtRemoveCallback(XtParent(_w), XtNpopdownCallback, EnactCancelCallback, &popdownRecord_);
}

const char *Att_form::className() { return "Att_form"; }

// owner is set before create and Reset because Reset reaches Key(), which reads owner.
void Att_form::DlgCreate(Widget shell, Dsrc_form *owner) {
  this->owner = owner;
  create(shell);
  Reset();
}

// records_ gets room for the five records_.add calls below before any of them run.
void Att_form::create(Widget parent) {
  records_.allocate(kCallbackCount);
  mergeClassResources(parent, class_resources, _name.c_str());
  // XtInitializeWidgetClass completes each class's initialization ahead of the first widget of
  // that class.
  for (WidgetClass widgetClass : {xmFormWidgetClass, xmToggleButtonWidgetClass, xmLabelWidgetClass,
                                  xmScrolledWindowWidgetClass, xmListWidgetClass,
                                  xmTextFieldWidgetClass, xmPushButtonWidgetClass}) {
    XtInitializeWidgetClass(widgetClass);
  }

  form = CreateDialogForm(_name.c_str(), parent);
  // Setting _w marks the widgets as built; the destructor removes the popdown callback only when
  // it is set.
  _w = form;
  installDestroyHandler();

  calibration =
      XmeCreateLabelled(xmToggleButtonWidgetClass, "calibration", form, "Calibration Data");
  pitch = XmeCreateLabelled(xmToggleButtonWidgetClass, "pitch", form, "Pitch Angle");
  stopAz = XmeCreateLabelled(xmToggleButtonWidgetClass, "stopAz", form, "Stop Azimuthal Angle");
  startAz = XmeCreateLabelled(xmToggleButtonWidgetClass, "startAz", form, "Start Azimuthal Angle");
  ancillaryLabel = CreateLeftLabel("ancillary_label", form, "Ancillary Data");
  componentLabel = CreateLeftLabel("component_label", form, "Sensor");
  componentWindow =
      CreateScrolledList(form, "component_list", "component", kListWidth, 5, &component);
  // In browse mode one row is selected at a time, and each new selection runs
  // XmNbrowseSelectionCallback, which is the callback registered next.
  XtVaSetValues(component, XmNselectionPolicy, XmBROWSE_SELECT, nullptr);
  records_.add(component, XmNbrowseSelectionCallback, ChgComponentCallback, this, nullptr);
  groupLabel = CreateLeftLabel("group_label", form, "Sensor Group");
  groupWindow = CreateScrolledList(form, "group_list", "group", kListWidth, 5, &group);
  // ChgGroup selects the first sensor with notification, so choosing a group also runs
  // ChgComponent.
  records_.add(group, XmNbrowseSelectionCallback, ChgGroupCallback, this, nullptr);
  upCut = XtVaCreateManagedWidget("up_cut", xmTextFieldWidgetClass, form, XmNcolumns, 12, nullptr);
  upLabel = XmeCreateLabelled(xmLabelWidgetClass, "up_label", form, "Upper Cutoff");
  lowCut =
      XtVaCreateManagedWidget("low_cut", xmTextFieldWidgetClass, form, XmNcolumns, 12, nullptr);
  lowLabel = XmeCreateLabelled(xmLabelWidgetClass, "low_label", form, "Lower Cutoff");
  sunitsWindow = CreateScrolledList(form, "sunits_list", "scan_units", kListWidth, 5, &scanUnits);
  // Only this mark is set here; the scan unit's number is read from the list's selection in Apply.
  // The data units list has no callback and is likewise read only in Apply.
  records_.add(scanUnits, XmNbrowseSelectionCallback, SetScanValue2Callback, this, nullptr);
  sunitsLabel = CreateLeftLabel("sunits_label", form, "Scan Units");
  dunitsLabel = CreateLeftLabel("dunits_label", form, "Data Units");
  dunitsWindow = CreateScrolledList(form, "dunits_list", "data_units", kListWidth, 5, &dataUnits);
  cancelButton = CreateDialogButton("cancel_button", form, "Cancel");
  records_.add(cancelButton, XmNactivateCallback, EnactCancelCallback, this, nullptr);
  okButton = CreateDialogButton("ok_button", form, "Ok");
  records_.add(okButton, XmNactivateCallback, OkEnactedCallback, this, nullptr);

  // The attachments refer to sibling widgets, so the layout runs only after every widget exists.
  LayOut();

  // Closing the shell (the window manager, or hiding the form) acts as Cancel.
  popdownRecord_ = {this, nullptr};
  // popdownRecord_ lives inside the object, so its address stays valid until the destructor takes
  // the callback off again. When a popdown follows Ok, Apply's KeepSensor has already stored the
  // new sensor, so the Cancel this runs puts back that same sensor.
  XtAddCallback(parent, XtNpopdownCallback, EnactCancelCallback, &popdownRecord_);
}

void Att_form::LayOut() {
  PlaceBelow(groupLabel, nullptr, 10, nullptr, 10);
  PlaceBelow(groupWindow, groupLabel, 5, nullptr, 10);
  PlaceBelow(componentLabel, groupWindow, 10, nullptr, 10);
  PlaceBelow(componentWindow, componentLabel, 5, nullptr, 10);
  PlaceBelow(dunitsLabel, componentWindow, 10, nullptr, 10);
  PlaceBelow(dunitsWindow, dunitsLabel, 5, nullptr, 10);
  PlaceBelow(sunitsLabel, dunitsWindow, 10, nullptr, 10);
  PlaceBelow(sunitsWindow, sunitsLabel, 5, nullptr, 10);
  // The left column ends 10 pixels above the form's bottom, which ties the form's height to the
  // four stacked lists.
  XtVaSetValues(sunitsWindow, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10, nullptr);

  // The right column is attached to the right edge of the group list, with the lower field at the
  // top and the upper field below it.
  PlaceBelow(lowCut, nullptr, 10, groupWindow, kFieldOffset);
  PlaceBelow(upCut, lowCut, 10, groupWindow, kFieldOffset);
  for (auto [label, field] : {std::pair{lowLabel, lowCut}, std::pair{upLabel, upCut}}) {
    // Each label is attached to the top and bottom of its field, so the label and the field cover
    // the same vertical span.
    XtVaSetValues(label, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, groupWindow,
                  XmNleftOffset, kLabelOffset, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET,
                  XmNtopWidget, field, XmNbottomAttachment, XmATTACH_OPPOSITE_WIDGET,
                  XmNbottomWidget, field, nullptr);
  }
  // Only the upper field reaches to 10 pixels from the form's right edge.
  XtVaSetValues(upCut, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10, nullptr);
  PlaceBelow(ancillaryLabel, upCut, 20, groupWindow, kLabelOffset);
  Widget above = ancillaryLabel;
  for (Widget toggle : {calibration, pitch, stopAz, startAz}) {
    // Each toggle sits 2 pixels below the one before it, at offset 40 against the label's 30, so
    // the toggles appear indented under "Ancillary Data".
    PlaceBelow(toggle, above, 2, groupWindow, kLabelOffset + 10);
    above = toggle;
  }

  XtVaSetValues(cancelButton, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10,
                XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
  XtVaSetValues(okButton, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, cancelButton,
                XmNrightOffset, 20, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10,
                nullptr);
}

// --- Lists -----------------------------------------------------------------------------------

DataKey Att_form::Key() const { return owner->getDataSrc(); }

// Names are read into a local vector first, so a failing read leaves the widget as it was rather
// than half filled.
int Att_form::SetupGroupList() {
  std::vector<std::string> names;
  const int status = ReadGroupNames(Key(), &names);
  if (status == 1) FillList(group, names);
  return status;
}

// groupIndex counts from 0; callers pass the Motif list position minus 1, because list positions
// count from 1.
int Att_form::SetupComponentList(int groupIndex) {
  std::vector<std::string> names;
  const int status = ReadComponentNames(Key(), groupIndex, &names);
  if (status == 1) FillList(component, names);
  return status;
}

int Att_form::FillUnits(Widget list, int dataType, int number, const std::vector<int> &units) {
  std::vector<std::string> texts;
  const int status = ReadUnitTexts(Key(), dataType, number, units, &texts);
  if (status == 1) FillList(list, texts);
  return status;
}

// dataType and record, given by the item's SetupDunits, choose the KEBO record whose unit texts
// are shown. *units is replaced only when both steps succeed, so after a failure it keeps its
// earlier contents.
int Att_form::SetupDunitsList(std::vector<int> *units) {
  std::vector<int> numbers;
  int dataType = 0, record = 0;
  int status = attributes_->SetupDunits(&numbers, Key(), &dataType, &record);
  if (status == 1) status = FillUnits(dataUnits, dataType, record, numbers);
  if (status == 1) *units = std::move(numbers);
  return status;
}

int Att_form::SetupSunitsList(std::vector<int> *units) {
  // *units is cleared first, so the no-scan path and a failed read both leave it empty; Reset and
  // ChgComponent test for that before selecting a row.
  units->clear();
  const bool scan = attributes_->getScanUnit() != -1;
  XtSetSensitive(scanUnits, scan);
  XtSetSensitive(sunitsLabel, scan);
  if (!scan) return 1;
  std::vector<int> numbers;
  int status = attributes_->SetupSunits(&numbers, Key());
  // Scan unit texts come from the KDT_SWEEP record numbered by the item's current KEBO sensor.
  if (status == 1) status = FillUnits(scanUnits, KDT_SWEEP, attributes_->getKeboSensor(), numbers);
  if (status == 1) *units = std::move(numbers);
  return status;
}

bool Att_form::SelectUnit(Widget list, const std::vector<int> &units, int row, int *unit) {
  SelectRow(list, row);
  // Rows count from 1, as Motif list positions do; the same row picks the unit number out of
  // units.
  return Att_Data::UnitAtRow(units, row, unit) == 1;
}

// The widget-to-bit pairs are kept in one place for both ConfigureAncillary and Apply. The order
// is calibration, pitch, stop azimuth, start azimuth.
std::vector<Att_form::Toggle> Att_form::Toggles() {
  return {{calibration, ANCILLARY_CALIBRATION},
          {pitch, ANCILLARY_PITCH_ANGLE},
          {stopAz, ANCILLARY_STOP_AZ},
          {startAz, ANCILLARY_START_AZ}};
}

void Att_form::ConfigureAncillary(bool qvt) {
  XtSetSensitive(ancillaryLabel, !qvt);
  for (const Toggle &toggle : Toggles()) {
    if (qvt) {
      XtSetSensitive(toggle.widget, False);
      continue;
    }
    // For example, a Mask holding only the calibration and pitch bits leaves the stop and start
    // toggles insensitive.
    XtSetSensitive(toggle.widget, (attributes_->getMask() & toggle.bit) != 0);
    // With notify False, setting the state runs none of the toggle's value-changed callbacks.
    XmToggleButtonSetState(toggle.widget, (attributes_->getAncillary() & toggle.bit) != 0, False);
  }
}

void Att_form::ShowCutoffs(float low, float up) {
  SetFieldText(lowCut, CutoffText(low));
  SetFieldText(upCut, CutoffText(up));
}

// --- Loading, choosing and storing -----------------------------------------------------------

void Att_form::KeepSensor() {
  // These are the only attribute values the list callbacks write before Ok: ChgComponent sets the
  // sensor and its mark, and SetScanValue2 sets the scan mark.
  keptSensor_ = attributes_->getKeboSensor();
  keptChgSensor_ = attributes_->getChgSensor();
  keptChgUscan_ = attributes_->getChgUscan();
}

void Att_form::Reset() {
  // The item's group is a 1-based list row, as Apply stores it. For example, group 3 in a list of
  // 5 loads the sensors of group index 2, while group 0 or 7 empties the sensor list. If the group
  // list cannot be read, the sensor list is left untouched.
  const int groupRow = attributes_->getGroup();
  if (SetupGroupList() == 1) {
    SelectRow(group, groupRow);
    if (groupRow >= 1 && groupRow <= ListCount(group)) {
      if (SetupComponentList(groupRow - 1) == 1) SelectRow(component, attributes_->getComponent());
    } else {
      FillList(component, {});  // a group the description lacks has no sensors to show
    }
  }
  std::vector<int> units;
  int unit = 0;
  // DataVal2 changes only when the item's data unit row has a unit number; otherwise it keeps its
  // value.
  if (SetupDunitsList(&units) == 1 &&
      SelectUnit(dataUnits, units, attributes_->getDataUnit(), &unit))
    attributes_->setDataVal2(unit);
  // The empty test skips selection both without a scan and when the scan units could not be read.
  if (SetupSunitsList(&units) == 1 && !units.empty() &&
      SelectUnit(scanUnits, units, attributes_->getScanUnit(), &unit))
    attributes_->setScanVal2(unit);
  ConfigureAncillary(IsQvtSensor(Key(), attributes_->getKeboSensor()));
  ShowCutoffs(attributes_->getLowCut(), attributes_->getUpCut());
  // This runs last, so a later Cancel puts back the sensor and marks exactly as this load found
  // them.
  KeepSensor();
}

void Att_form::ChgGroup(Widget, XtPointer, XtPointer) {
  // Position 0 stands for no selection, as Apply's checks also read it. XmListSelectPos with
  // notify True runs the sensor list's browse callback, which is ChgComponent.
  const int groupRow = XmeListPosition(group);
  if (groupRow > 0 && SetupComponentList(groupRow - 1) == 1) XmListSelectPos(component, 1, True);
}

void Att_form::ChgComponent(Widget, XtPointer, XtPointer) {
  const int groupRow = XmeListPosition(group);
  const int componentRow = XmeListPosition(component);
  // A click that leaves either list without a selection changes nothing.
  if (groupRow == 0 || componentRow == 0) return;
  int sensor = -1;
  // The sensor is stored at once, unlike in Apply; Cancel undoes it with the values KeepSensor
  // kept. It must be stored before SetupSunitsList, which reads the item's KEBO sensor.
  Att_Data::DetermineKeboSensor(Key(), groupRow - 1, componentRow - 1, &sensor);
  attributes_->setKeboSensor(static_cast<int16_t>(sensor));
  attributes_->setChgSensor(1);
  std::vector<int> units;
  if (SetupDunitsList(&units) == 1) SelectRow(dataUnits, 1);
  // A new sensor starts from the widest range, which the user can then narrow before Ok.
  ShowCutoffs(kLowestCutoff, kHighestCutoff);
  ConfigureAncillary(IsQvtSensor(Key(), sensor));
  if (SetupSunitsList(&units) == 1 && !units.empty()) SelectRow(scanUnits, 1);
}

void Att_form::SetScanValue2(Widget, XtPointer, XtPointer) { attributes_->setChgUscan(1); }

bool Att_form::CheckCutoff(Cutoffs *cutoffs) {
  // CutoffProblem answers null when both texts pass; only then does *cutoffs hold usable values.
  const char *problem = CutoffProblem(FieldText(lowCut), FieldText(upCut), cutoffs);
  if (problem) ErrorPrompt(problem);
  return !problem;
}

bool Att_form::Apply() {
  Cutoffs cutoffs;
  if (!CheckCutoff(&cutoffs)) return false;
  const int groupRow = XmeListPosition(group);
  const int componentRow = XmeListPosition(component);
  const int dataRow = XmeListPosition(dataUnits);
  const bool scan = attributes_->getScanUnit() != -1;
  // Without a scan, scanRow is -1 and never 0, so a scan unit selection is not required.
  const int scanRow = scan ? XmeListPosition(scanUnits) : -1;
  const char *missing = groupRow == 0       ? "A Sensor Group must be selected."
                        : componentRow == 0 ? "A Sensor must be selected."
                        : dataRow == 0      ? "A Data Unit must be selected."
                        : scanRow == 0      ? "A Scan Unit must be selected."
                                            : nullptr;
  if (missing) {
    ErrorPrompt(missing);
    return false;
  }
  const DataKey key = Key();
  int sensor = -1;
  // Every refusal returns before the first setter, so a refused Ok stores nothing in the item.
  const int status = Att_Data::DetermineKeboSensor(key, groupRow - 1, componentRow - 1, &sensor);
  if (status != 1) {
    ErrorPrompt("The sensor cannot be determined: " + KeboFailureText(status));
    return false;
  }

  attributes_->setGroup(static_cast<int16_t>(groupRow));
  attributes_->setComponent(static_cast<int16_t>(componentRow));
  attributes_->setKeboSensor(static_cast<int16_t>(sensor));
  attributes_->setDataUnit(static_cast<int16_t>(dataRow));
  std::vector<int> units;
  int dataType = 0, record = 0, unit = 0;
  // Unit numbers are read again from KEBO for the chosen sensor rather than taken from the list;
  // DataVal2 is left as it was when no unit is found at dataRow.
  if (attributes_->SetupDunits(&units, key, &dataType, &record) == 1 &&
      Att_Data::UnitAtRow(units, dataRow, &unit) == 1)
    attributes_->setDataVal2(unit);
  if (scan) {
    attributes_->setScanUnit(static_cast<int16_t>(scanRow));
    if (attributes_->SetupSunits(&units, key) == 1 &&
        Att_Data::UnitAtRow(units, scanRow, &unit) == 1)
      attributes_->setScanVal2(unit);
  }
  // Bits of the checked toggles are OR-ed together; a QVT sensor stores 0 whatever the toggles
  // show.
  uint8_t rows = 0;
  if (!IsQvtSensor(key, sensor)) {
    for (const Toggle &toggle : Toggles())
      if (XmToggleButtonGetState(toggle.widget)) rows |= toggle.bit;
  }
  attributes_->setAncillary(rows);
  attributes_->setLowCut(cutoffs.low);
  attributes_->setUpCut(cutoffs.up);
  attributes_->setChgUscan(0);
  attributes_->setChgSensor(0);
  // The marks are cleared before KeepSensor, so a later Cancel or popdown puts back this stored
  // state.
  KeepSensor();

  // The item's own row shows the new sensor, whichever row is selected.
  owner->ListAdd(owner->RowOf(attributes_), false);
  // The new sensor can turn the source list into QVT or ZOLK data, so the owner shows or hides its
  // QVT controls again.
  owner->CheckQvtStatus();
  return true;
}

void Att_form::OkEnacted(Widget, XtPointer, XtPointer) {
  // After a refusal the dialog stays open with the user's choices intact.
  if (Apply()) unmanage();
}

void Att_form::EnactCancel(Widget, XtPointer, XtPointer) {
  // The kept sensor goes back before Reset because Reset's unit lists and extra-row toggles follow
  // the item's sensor.
  attributes_->setKeboSensor(keptSensor_);
  attributes_->setChgSensor(keptChgSensor_);
  attributes_->setChgUscan(keptChgUscan_);
  Reset();
  unmanage();
}

void Att_form::ErrorPrompt(const std::string &msg) { PromptError(_w, msg); }

// --- Static twins ----------------------------------------------------------------------------

void Att_form::ChgComponentCallback(Widget w, XtPointer record, XtPointer call) {
  // Each static twin hands UIRouteCallback the member to run, together with the record that Xt
  // passes as client data.
  UIRouteCallback(&Att_form::ChgComponent, w, record, call);
}
void Att_form::ChgGroupCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Att_form::ChgGroup, w, record, call);
}
void Att_form::SetScanValue2Callback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Att_form::SetScanValue2, w, record, call);
}
void Att_form::EnactCancelCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Att_form::EnactCancel, w, record, call);
}
void Att_form::OkEnactedCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Att_form::OkEnacted, w, record, call);
}
