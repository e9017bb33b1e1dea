// TimeDialog: the "Set Time" dialog that edits the start and stop time of the job's time block,
// each as year, day of year or month and day, hour, minute, second and a residual with its
// unit. The main window reaches it through the plain interface in dialogs/zolk_time_cde.h.
#pragma once
#include <Xm/Xm.h>

#include <memory>
#include <string>
#include <vector>

#include "blocks/zolk_time.h"
#include "dialogs/time_range.h"
#include "ui/numeric_text.h"
#include "ui/ui_component.h"

class TimeDialog : public UIComponent {
 public:
  // No widgets until create(); no time block until Reset().
  explicit TimeDialog(const char *name);
  // The same, then create(parent).
  TimeDialog(const char *name, Widget parent);
  // The fourteen fields and the callback records go with the component; the base destroys the
  // widgets.
  ~TimeDialog() override;

  // "TimeDialog".
  const char *className() override;
  // Builds the form named like the component under parent (a dialog shell): the mode menu
  // "doyOrmd", the blocks "startTimeForm" and "endTimeForm", the copy buttons "->"
  // ("startTimeToEndTime") and "<-" ("endTimeToStartTime") and "buttonForm" with "okButton" and
  // "cancelButton". Starts in day-of-year mode, both times 00:00:00 on day 1, the start in
  // 1900 and the stop in 2050, residuals 0 nanoseconds.
  virtual void create(Widget parent);

  // Xt callbacks, each with its static twin (suffix Callback) registered through a record.
  // "<-" / "->": sets every field, the unit and the month of one block from the other.
  virtual void CopyEndTimeToStartTime(Widget w, XtPointer, XtPointer call);
  virtual void CopyStartTimeToEndTime(Widget w, XtPointer, XtPointer call);
  // A stop / start unit chosen: the residual field takes the limits of the unit.
  virtual void EndResidual(Widget w, XtPointer, XtPointer call);
  virtual void StartResidual(Widget w, XtPointer, XtPointer call);
  // A stop / start month chosen: in month/day mode the day of year follows.
  virtual void EndMonth(Widget w, XtPointer, XtPointer call);
  virtual void StartMonth(Widget w, XtPointer, XtPointer call);
  // Hides the dialog; the fields keep what the user typed.
  virtual void Cancel(Widget w, XtPointer, XtPointer call);
  // Checks the times (HaveBadTimes): writes them into the time block and hides the dialog, or
  // shows the problem in an error dialog titled "Error!" and changes nothing.
  virtual void Ok(Widget w, XtPointer, XtPointer call);
  // The mode menu: day-of-year entry (month and day follow it) or month/day entry (the day of
  // year follows them). Choosing the mode already in use changes nothing.
  virtual void SwitchToDayOfYear(Widget w, XtPointer, XtPointer call);
  virtual void SwitchToMonthDay(Widget w, XtPointer, XtPointer call);

  // Month menu and day of one block from its year and day of year.
  virtual void RecomputeStartDay();
  virtual void RecomputeStopDay();
  // Day of year of one block from its year, month menu and day.
  virtual void RecomputeStartDayOfYear();
  virtual void RecomputeStopDayOfYear();

  // Remembers the time block (not owned; null for none) and shows both of its times: year, day
  // of year (month and day follow in either mode), hour, minute and second of the seconds of
  // day, residual and unit. A value a field's limits refuse leaves that field as it was.
  void Reset(ZolkTimeStruct *record);
  // Writes both times into the remembered block: the "yyyyddd hh mm ss" texts with their
  // seconds, years and days, and each residual with its unit code and unit name.
  void ApplyChanges();
  // 0 when the two times are acceptable, else the TimeRangeProblem code (1..7) of the fields
  // against the local clock's year.
  int HaveBadTimes();
  // Adds proc to the Ok button's activate callbacks: it runs on every press of Ok, after the
  // dialog's own Ok, whether the times were accepted or not.
  void AddCallback(XtCallbackProc proc, XtPointer clientData);

 protected:
  // The widgets of one time block; "s" or "e" prefixes their names.
  struct TimeBlock {
    std::unique_ptr<NumericText> residual, dayOfYear, day, second, minute, hour, year;
    Widget form = nullptr;
    Widget unitMenu[5] = {};  // option menu, pulldown, "Nano", "Micro", "Milli"
    Widget label = nullptr;
    Widget doyForm = nullptr, doyLabel = nullptr;
    Widget mdForm = nullptr, monthLabel = nullptr, dayLabel = nullptr;
    Widget monthMenu[14] = {};  // option menu, pulldown, January .. December
    Widget secondLabel = nullptr, minuteLabel = nullptr, hourLabel = nullptr;
    Widget yearLabel = nullptr;
    // The value-changed procedures that keep month/day and day of year in step.
    XtCallbackProc recomputeDay = nullptr, recomputeDayOfYear = nullptr;
  };

  static void CopyEndTimeToStartTimeCallback(Widget w, XtPointer record, XtPointer call);
  static void CopyStartTimeToEndTimeCallback(Widget w, XtPointer record, XtPointer call);
  static void EndResidualCallback(Widget w, XtPointer record, XtPointer call);
  static void EndMonthCallback(Widget w, XtPointer record, XtPointer call);
  static void CancelCallback(Widget w, XtPointer record, XtPointer call);
  static void OkCallback(Widget w, XtPointer record, XtPointer call);
  static void StartResidualCallback(Widget w, XtPointer record, XtPointer call);
  static void StartMonthCallback(Widget w, XtPointer record, XtPointer call);
  static void SwitchToDayOfYearCallback(Widget w, XtPointer record, XtPointer call);
  static void SwitchToMonthDayCallback(Widget w, XtPointer record, XtPointer call);
  // Value-changed procedures of the year, day-of-year and day fields; client data: the dialog.
  static void RecomputeStartDayCallback(Widget w, XtPointer dialog, XtPointer call);
  static void RecomputeStopDayCallback(Widget w, XtPointer dialog, XtPointer call);
  static void RecomputeStartDayOfYearCallback(Widget w, XtPointer dialog, XtPointer call);
  static void RecomputeStopDayOfYearCallback(Widget w, XtPointer dialog, XtPointer call);

  Widget form = nullptr;
  Widget endTimeToStartTime = nullptr;
  Widget startTimeToEndTime = nullptr;
  TimeBlock stop;
  Widget buttonForm = nullptr;
  Widget cancelButton = nullptr;
  Widget okButton = nullptr;
  TimeBlock start;
  Widget modeMenu[4] = {};               // option menu, pulldown, "Day Of Year", "Month/Day"
  ZolkTimeStruct *timeRecord = nullptr;  // the block being edited, not owned
  int mode = 0;                          // 0 day-of-year entry, 1 month/day entry

 private:
  // Builds one block under form: name its widget name, prefix "s" or "e", title its label,
  // unitPulldown the unit pulldown's name, year the year field's first text.
  void CreateBlock(TimeBlock &block, const char *name, const char *prefix, const char *title,
                   const char *unitPulldown, const char *year, XtCallbackProc unitProc,
                   XtCallbackProc monthProc);
  // A field of a block: made under parent with columns and, when given, a first text.
  std::unique_ptr<NumericText> CreateField(Widget parent, const char *name, int columns,
                                           const char *text);
  // A field of a block with its label: the field prefix + part, the label prefix + part +
  // "Label" reading part; text the field's first text or null.
  void CreateTimeField(Widget parent, const std::string &prefix, const char *part, const char *text,
                       std::unique_ptr<NumericText> &field, Widget &label);
  // One entry of an option menu: widget name, label and activate procedure.
  struct MenuEntry {
    std::string name;
    const char *label;
    XtCallbackProc proc;
  };
  // An option menu group under parent (see XmeOptionMenuSet), without a label of its own; each
  // entry's procedure goes through a record.
  void CreateOptionMenu(Widget parent, Widget *group, const char *menuName,
                        const char *pulldownName, const std::vector<MenuEntry> &entries);
  void LayOutBlock(TimeBlock &block);
  void LayOutDialog();

  // Moves the recompute procedures of a block to the fields of the mode.
  void WireRecompute(TimeBlock &block, int newMode);
  // Sensitivity of the day-of-year and month/day forms and the procedures for the mode.
  void SetMode(int newMode);
  void RecomputeDay(TimeBlock &block);
  void RecomputeDayOfYear(TimeBlock &block);
  // The unit's entry in the block's menu (any other unit: nanoseconds) and its limits.
  void SelectUnit(TimeBlock &block, int unit);
  void LimitResidual(TimeBlock &block);
  void CopyTime(TimeBlock &from, TimeBlock &to);
  void LoadTime(TimeBlock &block, const Data &time, int32_t year, int32_t dayOfYear,
                const Data &residual, const Data &unit);
  DialogTime ReadTime(TimeBlock &block);

  // The body of the four recompute procedures: runs recompute on the dialog unless Reset is
  // loading the fields.
  static void RecomputeUnlessLoading(XtPointer dialog, void (TimeDialog::*recompute)());

  UICallbackRecords records_;
  bool loading_ = false;  // Reset is loading: the recompute procedures wait for the end
};
