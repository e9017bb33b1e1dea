// TimeDialog: the widgets of the "Set Time" dialog, its buttons and menus, the two entry modes
// kept in step, and the transfer between the fields and the job's time block.
#include "dialogs/time_dialog.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include "ui/message_dialogs.h"
#include "ui/widget_helpers.h"

namespace {

// The class's resource data: no default resources, an empty application-default table.
String default_resources[] = {nullptr};
_UIAppDefault app_defaults[] = {{nullptr, nullptr, nullptr, nullptr}};
// create() merges this with the parent's resources under the component's name before any widget
// exists, so resource settings reach every widget it builds.
UIClassResources class_resources = {default_resources, app_defaults, true};

// Number of callbacks create() registers through records: two copy buttons, 2 x 3 units,
// 2 x 12 months, Ok, Cancel and the two modes.
constexpr int kCallbackCount = 36;

// The order gives the unit menu's positions, and SelectUnit, LimitResidual and ReadTime use a
// position directly as the ZT unit value, so ZT_NANOSECONDS through ZT_MILLISECONDS must match
// this order.
const char *const kUnitNames[] = {"Nano", "Micro", "Milli"};
// The month menu's positions follow this order and go straight to and from
// ConvertYearDOYToMonthDay and ConvertYearMonthDayToDOY, with no translation between them.
const char *const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// Where the fields of a block begin, right of their labels; the room between rows.
constexpr int kFieldLeft = 100;
// Labels and block titles start here, so a label's text has 95 units of room before the fields at
// kFieldLeft.
constexpr int kLabelLeft = 5;
constexpr int kRowSpacing = 4;

// Places w below above (the top of its form when above is null), kRowSpacing apart, at left.
void PlaceRow(Widget w, Widget above, int left) {
  // With no widget above, w becomes the first row of its form, as dayOfYear in doyForm and the
  // month menu in mdForm are.
  if (above) {
    XtVaSetValues(w, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset,
                  kRowSpacing, nullptr);
  } else {
    XtVaSetValues(w, XmNtopAttachment, XmATTACH_FORM, nullptr);
  }
  // The left edge always hangs from the form, never from the row above, so fields of one block
  // line up on one column whatever sits above them.
  XtVaSetValues(w, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, left, nullptr);
}

// Places label in front of field, on the same row and centred on it.
void PlaceLabel(Widget label, Widget field) {
  // Top and bottom both follow the field's edges, so the label takes the field's height and stays
  // on its row when the field moves or grows.
  XtVaSetValues(label, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, kLabelLeft,
                XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, field,
                XmNbottomAttachment, XmATTACH_OPPOSITE_WIDGET, XmNbottomWidget, field, nullptr);
}

// A field's row with its label.
void PlaceField(NumericText &field, Widget label, Widget above) {
  PlaceRow(field.baseWidget(), above, kFieldLeft);
  PlaceLabel(label, field.baseWidget());
}

}  // namespace

// No widgets until create(); Reset and ApplyChanges check _w and touch no fields before then.
TimeDialog::TimeDialog(const char *name) : UIComponent(name) {}

TimeDialog::TimeDialog(const char *name, Widget parent) : UIComponent(name) { create(parent); }

// The NumericText fields are held by unique_ptrs and are released with the dialog.
TimeDialog::~TimeDialog() = default;

const char *TimeDialog::className() { return "TimeDialog"; }

void TimeDialog::create(Widget parent) {
  // The records hold exactly the callbacks added below: 2 copy buttons + 2 x 3 units + 2 x 12
  // months + Ok + Cancel + 2 modes = 36. Any new registered callback needs kCallbackCount raised.
  records_.allocate(kCallbackCount);
  mergeClassResources(parent, class_resources, _name.c_str());
  for (WidgetClass widgetClass :
       {xmFormWidgetClass, xmPushButtonWidgetClass, xmLabelWidgetClass, xmRowColumnWidgetClass}) {
    XtInitializeWidgetClass(widgetClass);
  }

  // autoUnmanage is off so the dialog stays up when Ok finds bad times. Only Ok on success and
  // Cancel hide it.
  form = XtVaCreateWidget(_name.c_str(), xmFormWidgetClass, parent, XmNautoUnmanage, False, XmNx,
                          76, XmNy, 142, nullptr);
  // The form is the component's widget, so the base's manage() and unmanage() show and hide the
  // whole dialog.
  _w = form;
  installDestroyHandler();

  endTimeToStartTime = XmeCreateLabelled(xmPushButtonWidgetClass, "endTimeToStartTime", form, "<-");
  XtVaSetValues(endTimeToStartTime, XmNmarginWidth, 10, nullptr);
  records_.add(endTimeToStartTime, XmNactivateCallback, CopyEndTimeToStartTimeCallback, this,
               nullptr);
  startTimeToEndTime = XmeCreateLabelled(xmPushButtonWidgetClass, "startTimeToEndTime", form, "->");
  XtVaSetValues(startTimeToEndTime, XmNmarginWidth, 10, nullptr);
  records_.add(startTimeToEndTime, XmNactivateCallback, CopyStartTimeToEndTimeCallback, this,
               nullptr);

  // The recompute procedures are stored in the block before it is built. WireRecompute later
  // attaches them to its fields with the dialog itself as client data.
  stop.recomputeDay = RecomputeStopDayCallback;
  stop.recomputeDayOfYear = RecomputeStopDayOfYearCallback;
  // The end block gets the prefix "e" and year "2050"; the start block below gets "s" and "1900".
  CreateBlock(stop, "endTimeForm", "e", "End Time", "eNNMPD", "2050", EndResidualCallback,
              EndMonthCallback);

  buttonForm = XtVaCreateManagedWidget("buttonForm", xmFormWidgetClass, form, nullptr);
  cancelButton = XmeCreateLabelled(xmPushButtonWidgetClass, "cancelButton", buttonForm, "Cancel");
  records_.add(cancelButton, XmNactivateCallback, CancelCallback, this, nullptr);
  okButton = XmeCreateLabelled(xmPushButtonWidgetClass, "okButton", buttonForm, "Ok");
  records_.add(okButton, XmNactivateCallback, OkCallback, this, nullptr);

  start.recomputeDay = RecomputeStartDayCallback;
  start.recomputeDayOfYear = RecomputeStartDayOfYearCallback;
  CreateBlock(start, "startTimeForm", "s", "Start Time", "sNMMPD", "1900", StartResidualCallback,
              StartMonthCallback);

  // Entry positions match the mode values: 0 is "Day Of Year", 1 is "Month/Day".
  CreateOptionMenu(form, modeMenu, "doyOrmd", "doyOrmdPDM",
                   {{"doy", "Day Of Year", SwitchToDayOfYearCallback},
                    {"md", "Month/Day", SwitchToMonthDayCallback}});

  // Layout comes after every widget exists, since the attachments refer to widgets of both blocks,
  // the copy buttons and the button row.
  LayOutDialog();

  // Day-of-year entry: month and day follow the year and the day of year.
  WireRecompute(start, 0);
  WireRecompute(stop, 0);
  // mode must match the wiring just made. SetMode returns early for the current mode, so a
  // mismatch would leave the other mode's procedures attached.
  mode = 0;
  for (TimeBlock *block : {&start, &stop}) {
    // 366 admits the last day of a leap year. The year field gets no limits here.
    block->dayOfYear->SetLimits(1, 366);
    block->day->SetLimits(1, 31);
    block->hour->SetLimits(0, 23);
    block->minute->SetLimits(0, 59);
    block->second->SetLimits(0, 59);
    for (NumericText *field : {block->dayOfYear.get(), block->day.get(), block->hour.get(),
                               block->minute.get(), block->second.get()}) {
      // Each field's buttons are brought in line right after its limits change, as LimitResidual
      // does for the residual.
      field->SetButtonSensitivity();
    }
    // The residual's bounds come from whatever unit the menu shows now.
    LimitResidual(*block);
  }
}

// Defaults are registered under the field's name before it is created. A null text leaves the
// field's own starting text. The field is returned managed.
std::unique_ptr<NumericText> TimeDialog::CreateField(Widget parent, const char *name, int columns,
                                                     const char *text) {
  setAppDefaults(parent, app_defaults, name, false);
  auto field = std::make_unique<NumericText>(name);
  field->create(parent);
  field->manage();
  field->set_textfield_columns(columns);
  if (text) field->set_textfield_value(text);
  return field;
}

void TimeDialog::CreateTimeField(Widget parent, const std::string &prefix, const char *part,
                                 const char *text, std::unique_ptr<NumericText> &field,
                                 Widget &label) {
  // With prefix "s" and part "Hour" this makes field "sHour" and label "sHourLabel" showing
  // "Hour".
  field = CreateField(parent, (prefix + part).c_str(), 5, text);
  label = XmeCreateLabelled(xmLabelWidgetClass, (prefix + part + "Label").c_str(), parent, part);
}

// group receives the option menu at [0], its pulldown at [1] and the entries from [2] on, so it
// must hold entries.size() + 2 widgets, 14 for the months. Each entry's callback counts against
// kCallbackCount.
void TimeDialog::CreateOptionMenu(Widget parent, Widget *group, const char *menuName,
                                  const char *pulldownName, const std::vector<MenuEntry> &entries) {
  group[1] = XmCreatePulldownMenu(parent, const_cast<char *>(pulldownName), nullptr, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    group[i + 2] = XmeCreateLabelled(xmPushButtonWidgetClass, entries[i].name.c_str(), group[1],
                                     entries[i].label);
    records_.add(group[i + 2], XmNactivateCallback, entries[i].proc, this, nullptr);
  }
  Arg args[1];
  XtSetArg(args[0], XmNsubMenuId, group[1]);
  group[0] = XmCreateOptionMenu(parent, const_cast<char *>(menuName), args, 1);
  // The option menu's own label is hidden; the dialog places separate labels beside it.
  XtUnmanageChild(XmOptionLabelGadget(group[0]));
  XtManageChild(group[0]);
}

void TimeDialog::CreateBlock(TimeBlock &block, const char *name, const char *prefix,
                             const char *title, const char *unitPulldown, const char *year,
                             XtCallbackProc unitProc, XtCallbackProc monthProc) {
  // Every widget name starts with prefix, e.g. "sResidual", "sDayOfYear", "sMonthPD", so resources
  // can address the start and end blocks apart.
  const std::string p = prefix;
  block.form = XtVaCreateManagedWidget(name, xmFormWidgetClass, form, nullptr);
  block.residual = CreateField(block.form, (p + "Residual").c_str(), 9, nullptr);
  std::vector<MenuEntry> units;
  for (const char *unit : kUnitNames) units.push_back({p + unit, unit, unitProc});
  CreateOptionMenu(block.form, block.unitMenu, (p + "NanoMicroMilli").c_str(), unitPulldown, units);
  // Keyboard traversal skips the unit menu.
  XtVaSetValues(block.unitMenu[0], XmNtraversalOn, False, nullptr);
  block.label = XmeCreateLabelled(xmLabelWidgetClass, (p + "Label").c_str(), block.form, title);

  block.doyForm =
      XtVaCreateManagedWidget((p + "DOYForm").c_str(), xmFormWidgetClass, block.form, nullptr);
  block.dayOfYear = CreateField(block.doyForm, (p + "DayOfYear").c_str(), 5, "1");
  block.doyLabel =
      XmeCreateLabelled(xmLabelWidgetClass, (p + "DOYLabel").c_str(), block.doyForm, "Day of Year");

  // Month/day starts insensitive, matching mode 0 set at the end of create().
  block.mdForm = XtVaCreateManagedWidget((p + "MDForm").c_str(), xmFormWidgetClass, block.form,
                                         XmNsensitive, False, nullptr);
  block.monthLabel =
      XmeCreateLabelled(xmLabelWidgetClass, (p + "MonthLabel").c_str(), block.mdForm, "Month");
  block.dayLabel =
      XmeCreateLabelled(xmLabelWidgetClass, (p + "DayLabel").c_str(), block.mdForm, "Day");
  std::vector<MenuEntry> months;
  for (const char *month : kMonthNames) months.push_back({p + month, month, monthProc});
  CreateOptionMenu(block.mdForm, block.monthMenu, (p + "Month").c_str(), (p + "MonthPD").c_str(),
                   months);
  block.day = CreateField(block.mdForm, (p + "Day").c_str(), 5, "1");

  // Creation order does not matter for placement: LayOutBlock attaches every row explicitly
  // afterwards.
  CreateTimeField(block.form, p, "Second", nullptr, block.second, block.secondLabel);
  CreateTimeField(block.form, p, "Minute", nullptr, block.minute, block.minuteLabel);
  CreateTimeField(block.form, p, "Hour", nullptr, block.hour, block.hourLabel);
  CreateTimeField(block.form, p, "Year", year, block.year, block.yearLabel);
  LayOutBlock(block);
}

// A block, top down: its title; year; day of year; month and day; hour, minute, second; the
// unit menu with the residual.
void TimeDialog::LayOutBlock(TimeBlock &block) {
  PlaceRow(block.label, nullptr, kLabelLeft);
  PlaceField(*block.year, block.yearLabel, block.label);

  // The day-of-year sub-form takes the row under the year. Its field is placed at the sub-form's
  // top, with no widget above.
  PlaceRow(block.doyForm, block.year->baseWidget(), 0);
  PlaceField(*block.dayOfYear, block.doyLabel, nullptr);

  PlaceRow(block.mdForm, block.doyForm, 0);
  // The month menu is the first row inside mdForm, and the day row hangs below it.
  PlaceRow(block.monthMenu[0], nullptr, kFieldLeft);
  PlaceLabel(block.monthLabel, block.monthMenu[0]);
  PlaceField(*block.day, block.dayLabel, block.monthMenu[0]);

  PlaceField(*block.hour, block.hourLabel, block.mdForm);
  PlaceField(*block.minute, block.minuteLabel, block.hour->baseWidget());
  PlaceField(*block.second, block.secondLabel, block.minute->baseWidget());
  PlaceRow(block.residual->baseWidget(), block.second->baseWidget(), kFieldLeft);
  // The unit menu sits at the form's left edge, its top aligned with the residual field beside it.
  XtVaSetValues(block.unitMenu[0], XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment,
                XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, block.residual->baseWidget(), nullptr);
}

// The dialog: the mode menu at the top left, the start block under it, the copy buttons to
// its right, the end block right of them, and the button row below the blocks.
void TimeDialog::LayOutDialog() {
  XtVaSetValues(modeMenu[0], XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 20, XmNleftAttachment,
                XmATTACH_FORM, XmNleftOffset, 40, nullptr);
  XtVaSetValues(start.form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, modeMenu[0],
                XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10, nullptr);
  // The forward copy button is at a fixed 200 from the top, not tied to either block.
  XtVaSetValues(startTimeToEndTime, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 200,
                XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, start.form, XmNleftOffset, 20,
                nullptr);
  XtVaSetValues(endTimeToStartTime, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                startTimeToEndTime, XmNtopOffset, 20, XmNleftAttachment, XmATTACH_OPPOSITE_WIDGET,
                XmNleftWidget, startTimeToEndTime, nullptr);
  // The end block's top follows the start block's top, and it stretches to the form's right edge.
  XtVaSetValues(stop.form, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, start.form,
                XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, startTimeToEndTime,
                XmNleftOffset, 20, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10, nullptr);
  XtVaSetValues(buttonForm, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, start.form,
                XmNtopOffset, 20, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10,
                XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10, XmNbottomAttachment,
                XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
  XtVaSetValues(okButton, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                XmNleftOffset, 40, XmNbottomAttachment, XmATTACH_FORM, nullptr);
  XtVaSetValues(cancelButton, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, okButton,
                XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, okButton, XmNleftOffset, 112,
                nullptr);
}

// Each static twin hands the Xt call to the member of the same name through UIRouteCallback, with
// the record given when it was registered.
void TimeDialog::CopyEndTimeToStartTimeCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::CopyEndTimeToStartTime, w, record, call);
}
void TimeDialog::CopyStartTimeToEndTimeCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::CopyStartTimeToEndTime, w, record, call);
}
void TimeDialog::EndResidualCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::EndResidual, w, record, call);
}
void TimeDialog::EndMonthCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::EndMonth, w, record, call);
}
void TimeDialog::CancelCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::Cancel, w, record, call);
}
void TimeDialog::OkCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::Ok, w, record, call);
}
void TimeDialog::StartResidualCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::StartResidual, w, record, call);
}
void TimeDialog::StartMonthCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::StartMonth, w, record, call);
}
void TimeDialog::SwitchToDayOfYearCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::SwitchToDayOfYear, w, record, call);
}
void TimeDialog::SwitchToMonthDayCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&TimeDialog::SwitchToMonthDay, w, record, call);
}

// The recompute procedures get the dialog itself as client data, not a record, so they bypass
// UIRouteCallback. loading_ silences them while Reset fills the fields.
void TimeDialog::RecomputeUnlessLoading(XtPointer dialog, void (TimeDialog::*recompute)()) {
  auto *self = static_cast<TimeDialog *>(dialog);
  if (!self->loading_) (self->*recompute)();
}
void TimeDialog::RecomputeStartDayCallback(Widget, XtPointer dialog, XtPointer) {
  RecomputeUnlessLoading(dialog, &TimeDialog::RecomputeStartDay);
}
void TimeDialog::RecomputeStopDayCallback(Widget, XtPointer dialog, XtPointer) {
  RecomputeUnlessLoading(dialog, &TimeDialog::RecomputeStopDay);
}
void TimeDialog::RecomputeStartDayOfYearCallback(Widget, XtPointer dialog, XtPointer) {
  RecomputeUnlessLoading(dialog, &TimeDialog::RecomputeStartDayOfYear);
}
void TimeDialog::RecomputeStopDayOfYearCallback(Widget, XtPointer dialog, XtPointer) {
  RecomputeUnlessLoading(dialog, &TimeDialog::RecomputeStopDayOfYear);
}

void TimeDialog::CopyEndTimeToStartTime(Widget, XtPointer, XtPointer) { CopyTime(stop, start); }

void TimeDialog::CopyStartTimeToEndTime(Widget, XtPointer, XtPointer) { CopyTime(start, stop); }

// A unit entry was chosen, so the residual's upper bound follows the new unit.
void TimeDialog::EndResidual(Widget, XtPointer, XtPointer) { LimitResidual(stop); }

void TimeDialog::StartResidual(Widget, XtPointer, XtPointer) { LimitResidual(start); }

// In day-of-year mode the month is derived, not entered, so choosing a month recomputes nothing.
// This also holds when RecomputeDay sets the menu, which keeps the two from feeding each other.
void TimeDialog::EndMonth(Widget, XtPointer, XtPointer) {
  if (mode == 1 && !loading_) RecomputeStopDayOfYear();
}

void TimeDialog::StartMonth(Widget, XtPointer, XtPointer) {
  if (mode == 1 && !loading_) RecomputeStartDayOfYear();
}

void TimeDialog::Cancel(Widget, XtPointer, XtPointer) { unmanage(); }

void TimeDialog::Ok(Widget, XtPointer, XtPointer) {
  // Anything but TIME_RANGE_OK shows TimeRangeMessage's text and leaves the dialog open with the
  // record untouched.
  const int code = HaveBadTimes();
  if (code != TIME_RANGE_OK) {
    PostDialog(_w, XmDIALOG_ERROR, TimeRangeMessage(code), "Error!");
    return;
  }
  ApplyChanges();
  unmanage();
}

void TimeDialog::SwitchToDayOfYear(Widget, XtPointer, XtPointer) { SetMode(0); }

void TimeDialog::SwitchToMonthDay(Widget, XtPointer, XtPointer) { SetMode(1); }

void TimeDialog::SetMode(int newMode) {
  // The early return keeps WireRecompute from attaching a mode's procedures a second time.
  if (newMode == mode) return;
  mode = newMode;
  for (TimeBlock *block : {&start, &stop}) {
    // Only the active mode's fields take input: doyForm in mode 0, mdForm in mode 1.
    XtSetSensitive(block->doyForm, mode == 0);
    XtSetSensitive(block->mdForm, mode == 1);
    WireRecompute(*block, mode);
  }
}

void TimeDialog::WireRecompute(TimeBlock &block, int newMode) {
  // Mode 0: changes to year or day of year recompute month and day. Mode 1: changes to year or day
  // recompute day of year. Month changes reach RecomputeDayOfYear through the month entries
  // instead.
  if (newMode == 0) {
    block.year->RemoveCallback(block.recomputeDayOfYear, this);
    block.day->RemoveCallback(block.recomputeDayOfYear, this);
    block.year->AddCallback(block.recomputeDay, this);
    block.dayOfYear->AddCallback(block.recomputeDay, this);
  } else {
    block.year->RemoveCallback(block.recomputeDay, this);
    block.dayOfYear->RemoveCallback(block.recomputeDay, this);
    block.year->AddCallback(block.recomputeDayOfYear, this);
    block.day->AddCallback(block.recomputeDayOfYear, this);
  }
}

void TimeDialog::RecomputeStartDay() { RecomputeDay(start); }
void TimeDialog::RecomputeStopDay() { RecomputeDay(stop); }
void TimeDialog::RecomputeStartDayOfYear() { RecomputeDayOfYear(start); }
void TimeDialog::RecomputeStopDayOfYear() { RecomputeDayOfYear(stop); }

void TimeDialog::RecomputeDay(TimeBlock &block) {
  int month = 0, day = 0;
  ConvertYearDOYToMonthDay(block.year->GetValue(), block.dayOfYear->GetValue(), month, day);
  // Setting the day does not come back here: in mode 0 the day field carries no recompute
  // procedure, and the month entry's procedure acts only in mode 1.
  XmeOptionMenuSet(block.monthMenu, month);
  block.day->SetValue(day);
}

void TimeDialog::RecomputeDayOfYear(TimeBlock &block) {
  int dayOfYear = 0;
  ConvertYearMonthDayToDOY(block.year->GetValue(), XmeOptionMenuPosition(block.monthMenu[0]),
                           block.day->GetValue(), dayOfYear);
  // In mode 1 the day-of-year field has no procedure attached, so this write starts no further
  // recompute.
  block.dayOfYear->SetValue(dayOfYear);
}

void TimeDialog::SelectUnit(TimeBlock &block, int unit) {
  // A unit outside ZT_NANOSECONDS..ZT_MILLISECONDS, such as a corrupt 7, shows as nanoseconds.
  if (unit < ZT_NANOSECONDS || unit > ZT_MILLISECONDS) unit = ZT_NANOSECONDS;
  XmeOptionMenuSet(block.unitMenu, unit);  // its entry's procedure sets the limits
}

void TimeDialog::LimitResidual(TimeBlock &block) {
  // The upper bound depends only on the unit menu's current position, so it must be reapplied
  // whenever the unit changes.
  block.residual->SetLimits(0, ResidualLimit(XmeOptionMenuPosition(block.unitMenu[0])));
  block.residual->SetButtonSensitivity();
}

// The unit first, so that the residual meets the limits of its own unit; the month last, so
// that in month/day mode the day of year follows the copied month and day.
void TimeDialog::CopyTime(TimeBlock &from, TimeBlock &to) {
  SelectUnit(to, XmeOptionMenuPosition(from.unitMenu[0]));
  to.year->SetValue(from.year->GetValue());
  to.dayOfYear->SetValue(from.dayOfYear->GetValue());
  to.day->SetValue(from.day->GetValue());
  to.hour->SetValue(from.hour->GetValue());
  to.minute->SetValue(from.minute->GetValue());
  to.second->SetValue(from.second->GetValue());
  to.residual->SetValue(from.residual->GetValue());
  XmeOptionMenuSet(to.monthMenu, XmeOptionMenuPosition(from.monthMenu[0]));
}

void TimeDialog::Reset(ZolkTimeStruct *record) {
  // The record is kept even when null or before create(), and ApplyChanges writes to it later.
  // Only the field loading waits for both.
  timeRecord = record;
  if (!record || !_w) return;
  const Data *items = record->items;
  // The recompute procedures wait while the fields load, then month and day follow the
  // loaded day of year in either mode.
  loading_ = true;
  LoadTime(start, items[ZT_START_TIME], record->startYear, record->startDay,
           items[ZT_START_RESIDUAL], items[ZT_START_UNIT]);
  LoadTime(stop, items[ZT_STOP_TIME], record->stopYear, record->stopDay, items[ZT_STOP_RESIDUAL],
           items[ZT_STOP_UNIT]);
  RecomputeStartDay();
  RecomputeStopDay();
  loading_ = false;
}

// Hours and minutes of a real-time marker (-1, -2) come out 0; its second is refused.
void TimeDialog::LoadTime(TimeBlock &block, const Data &time, int32_t year, int32_t dayOfYear,
                          const Data &residual, const Data &unit) {
  // Unit before residual, so the residual is checked against its own unit's limits.
  SelectUnit(block, unit.value);
  block.residual->SetValue(residual.value);
  block.year->SetValue(year);
  block.dayOfYear->SetValue(dayOfYear);
  // The value is seconds of the day. 45296 gives hour 45296 / 3600 = 12, minute 2096 / 60 = 34 and
  // second 45296 % 60 = 56.
  const int32_t seconds = time.value;
  block.hour->SetValue(seconds / 3600);
  block.minute->SetValue(seconds % 3600 / 60);
  block.second->SetValue(seconds % 60);
}

DialogTime TimeDialog::ReadTime(TimeBlock &block) {
  // The month menu and day field are not read; only the day of year carries the date.
  DialogTime t;
  t.year = block.year->GetValue();
  t.dayOfYear = block.dayOfYear->GetValue();
  t.hour = block.hour->GetValue();
  t.minute = block.minute->GetValue();
  t.second = block.second->GetValue();
  t.residual = block.residual->GetValue();
  t.unit = XmeOptionMenuPosition(block.unitMenu[0]);
  t.shownAsHeld = true;
  for (NumericText *field :
       {block.year.get(), block.dayOfYear.get(), block.day.get(), block.hour.get(),
        block.minute.get(), block.second.get(), block.residual.get()}) {
    // shownAsHeld stays true only if all seven fields, the day included, show the value they hold.
    t.shownAsHeld = t.shownAsHeld && field->ShowsValue();
  }
  return t;
}

int TimeDialog::HaveBadTimes() {
  // The current year is passed so TimeRangeProblem can judge the years entered. Its code is either
  // TIME_RANGE_OK or one that TimeRangeMessage turns into text.
  return TimeRangeProblem(ReadTime(start), ReadTime(stop), CurrentYear());
}

void TimeDialog::ApplyChanges() {
  // Nothing is written without a record from Reset or before create().
  if (!timeRecord || !_w) return;
  Data *items = timeRecord->items;
  const DialogTime first = ReadTime(start);
  DialogTimeToData(first, &items[ZT_START_TIME], &timeRecord->startYear, &timeRecord->startDay);
  // The nanosecond fields are derived from the unit and residual read from the dialog.
  UpdateZolkStartTimeNanosecond(timeRecord, first.unit, first.residual);
  DataSetText(&items[ZT_START_RESIDUAL], items[ZT_START_UNIT].text);  // the unit's name
  const DialogTime last = ReadTime(stop);
  DialogTimeToData(last, &items[ZT_STOP_TIME], &timeRecord->stopYear, &timeRecord->stopDay);
  UpdateZolkStopTimeNanosecond(timeRecord, last.unit, last.residual);
  DataSetText(&items[ZT_STOP_RESIDUAL], items[ZT_STOP_UNIT].text);
}

void TimeDialog::AddCallback(XtCallbackProc proc, XtPointer clientData) {
  // Procedures added here run after the dialog's own Ok, which was added first in create(), so
  // they run even when Ok refused bad times. okButton must exist, so this needs create() first.
  XtAddCallback(okButton, XmNactivateCallback, proc, clientData);
}
