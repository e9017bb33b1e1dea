// The "Set Time" dialog on a real display, made under the main window's Time button through
// its plain interface: what it shows of a time block, Ok writing the exact texts and units,
// the error dialogs, Cancel and Show, the copy buttons, the two entry modes and the unit
// limits.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>

#include <ctime>
#include <string>

#include "blocks/zolk_time.h"
#include "dialogs/time_dialog.h"
#include "dialogs/zolk_time_cde.h"
#include "tests/support/window_harness.h"

namespace {

// Writes a time into one end of the block as a loaded job holds it.
void SetTime(ZolkTimeStruct *record, bool start, const char *text, int residual, int unit) {
  // TimeToData fills the chosen end's time item and its year and day fields from the text. For
  // example, "2004061 12 30 45" gives year 2004 and day 61. The residual is then stored in the
  // given unit.
  TimeToData(text, &record->items[start ? ZT_START_TIME : ZT_STOP_TIME],
             start ? &record->startYear : &record->stopYear,
             start ? &record->startDay : &record->stopDay);
  if (start) {
    // The residual is kept with its unit: 250 with ZT_MICROSECONDS here, not converted by the
    // caller.
    UpdateZolkStartTimeNanosecond(record, unit, residual);
  } else {
    UpdateZolkStopTimeNanosecond(record, unit, residual);
  }
}

// Gives the current local year. tm_year counts years since 1900, hence the added 1900. The
// bad-times test adds one to get a stop year that stays in the future whenever it runs.
int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// One end of a time block as Ok must leave it.
struct Stored {
  // The expected state of one end after Ok. seconds is the time of day in seconds: 01:02:03 is
  // 3600 + 120 + 3 = 3723. unitName is the text both the residual and unit items must carry.
  const char *text;
  int seconds, year, day, residual, unit;
  const char *unitName;
};

// Checks one end of the block: the time item's text and value, the year and day, and both the
// residual and unit items. Both items' text must equal unitName; their values are the residual and
// the unit code.
void ExpectStored(const Data &time, int32_t year, int32_t day, const Data &residual,
                  const Data &unit, const Stored &expected) {
  EXPECT_STREQ(time.text, expected.text);
  EXPECT_EQ(time.value, expected.seconds);
  EXPECT_EQ(year, expected.year);
  EXPECT_EQ(day, expected.day);
  EXPECT_STREQ(residual.text, expected.unitName);
  EXPECT_EQ(residual.value, expected.residual);
  EXPECT_STREQ(unit.text, expected.unitName);
  EXPECT_EQ(unit.value, expected.unit);
}

// CountOk is a plain Xt callback with no object to hold a count, hence the global. SetUp and each
// loop iteration reset it.
int okHooks = 0;
void CountOk(Widget, XtPointer, XtPointer) { ++okHooks; }

class TimeDialogTest : public ::testing::Test {
 protected:
  // The dialog must hang under a "time_button" inside "ZOLKtoPDS_form", as under the main window.
  // The start is loaded as day 61 of 2004 at 12:30:45 with 250 µs, and the stop as day 62 at
  // 01:02:03 with 7 ms. The dialog is created after the shell is shown. SetUp waits for the
  // dialog's shell to appear before any test reads fields.
  void SetUp() override {
    shell = window_test::MakeTopLevelShell();
    Widget mainForm = XtVaCreateManagedWidget("ZOLKtoPDS_form", xmFormWidgetClass, shell, XmNwidth,
                                              300, XmNheight, 100, nullptr);
    timeButton = XtVaCreateManagedWidget("time_button", xmPushButtonWidgetClass, mainForm, nullptr);
    ASSERT_TRUE(window_test::ShowShell(shell));
    record.reset(ZolkTimeCreate());
    SetTime(record.get(), true, "2004061 12 30 45", 250, ZT_MICROSECONDS);
    SetTime(record.get(), false, "2004062 01 02 03", 7, ZT_MILLISECONDS);
    dialog = ZolkTimeDlgCreate(timeButton, record.get());
    okHooks = 0;
    ZolkTimeDlgAddCallback(dialog, CountOk, nullptr);
    // The form is the second "timeDialog" in this path; its parent is taken as the dialog's shell
    // for the show and hide checks.
    form = window_test::FindWidget(shell, "ZOLKtoPDS_form.time_button.timeDialog.timeDialog");
    ASSERT_NE(form, nullptr);
    dialogShell = XtParent(form);
    ASSERT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(dialogShell); }));
  }
  void TearDown() override {
    // Destroys the dialog before the shell. Tests that already destroyed the dialog leave it null
    // here, and DestroyTakesTheShell relies on the functions doing nothing on null.
    ZolkTimeDlgDestroy(dialog);
    XtDestroyWidget(shell);
    window_test::Pump();
  }

  // A missing widget fails through EXPECT and yields null, so one wrong path does not abort the
  // whole test.
  Widget W(const std::string &path) {
    Widget w = window_test::FindWidget(form, path.c_str());
    EXPECT_NE(w, nullptr) << path;
    return w;
  }
  // The text field of a numeric field of the dialog, by the field's path.
  Widget Text(const std::string &field) { return W(field + ".textfield"); }
  // Each numeric field keeps its text in a child named "textfield"; this returns that text.
  std::string Shown(const std::string &field) { return window_test::FieldText(Text(field)); }
  void Type(const std::string &field, const char *text) { window_test::SetText(Text(field), text); }
  // The label of the entry an option menu shows.
  std::string Chosen(const std::string &menu) {
    // XmNmenuHistory is the entry the option menu last showed. Its label is returned, or "" when
    // none is set.
    Widget history = nullptr;
    XtVaGetValues(W(menu), XmNmenuHistory, &history, nullptr);
    return history ? window_test::LabelText(history) : "";
  }
  // Chooses the entry named entry of the option menu at menu as a user does.
  void Choose(const std::string &menu, const std::string &entry) {
    // The entry is searched anywhere in the dialog, so the prefixed names ("sMilli", "eMilli") are
    // what pick the start or end menu.
    window_test::ChooseOption(W(menu), W("*" + entry));
  }
  // No pumping here; TakeError and DialogShown pump afterwards, so the Ok handling has run by the
  // time they check.
  void Ok() { window_test::Press(W("buttonForm.okButton")); }
  bool DialogShown() {
    // Pumping first lets pending show or hide requests take effect before the check.
    window_test::Pump();
    return window_test::IsShown(dialogShell);
  }
  // The message of the error dialog that Ok just posted, which is then dismissed; "" when
  // none was posted.
  std::string TakeError() {
    // Unlike the File menu stage, an error is dismissed by unmanaging its box, not by pressing OK.
    // Boxes already unmanaged are skipped, so an earlier error is never read twice.
    for (Widget errorShell : window_test::ShellsByTitle("Error!")) {
      Widget box = window_test::FindWidget(errorShell, "dialog");
      if (!box || !XtIsManaged(box)) continue;
      EXPECT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(errorShell); }));
      const std::string message = window_test::XmStringText(box, XmNmessageString);
      XtUnmanageChild(box);
      window_test::Pump();
      return message;
    }
    return "";
  }

  Widget shell = nullptr, timeButton = nullptr, form = nullptr, dialogShell = nullptr;
  ZolkTimePtr record;
  TimeDialog *dialog = nullptr;
};

// Day 61 of leap-year 2004 is shown as March 1: January 31 plus February 29 makes 60. Day 62 is
// likewise March 2.
TEST_F(TimeDialogTest, ShowsTheTimeBlock) {
  EXPECT_EQ(window_test::FindShownShell("Set Time"), dialogShell);
  EXPECT_EQ(window_test::WindowName(dialogShell), "Set Time");
  EXPECT_STREQ(dialog->className(), "TimeDialog");
  struct Case {
    const char *field, *text;
  };
  const Case cases[] = {
      {"startTimeForm.sYear", "2004"},
      {"startTimeForm.sDOYForm.sDayOfYear", "61"},
      {"startTimeForm.sMDForm.sDay", "1"},
      {"startTimeForm.sHour", "12"},
      {"startTimeForm.sMinute", "30"},
      {"startTimeForm.sSecond", "45"},
      {"startTimeForm.sResidual", "250"},
      {"endTimeForm.eYear", "2004"},
      {"endTimeForm.eDOYForm.eDayOfYear", "62"},
      {"endTimeForm.eMDForm.eDay", "2"},
      {"endTimeForm.eHour", "1"},
      {"endTimeForm.eMinute", "2"},
      {"endTimeForm.eSecond", "3"},
      {"endTimeForm.eResidual", "7"},
  };
  // Fields show plain numbers: the stored "01" of the stop hour reads "1".
  for (const Case &c : cases) EXPECT_EQ(Shown(c.field), c.text) << c.field;
  // Each block shows its own unit; March 1 and 2 of 2004.
  EXPECT_EQ(Chosen("startTimeForm.sNanoMicroMilli"), "Micro");
  EXPECT_EQ(Chosen("endTimeForm.eNanoMicroMilli"), "Milli");
  EXPECT_EQ(Chosen("startTimeForm.sMDForm.sMonth"), "March");
  EXPECT_EQ(Chosen("endTimeForm.eMDForm.eMonth"), "March");
  // Day-of-year entry.
  EXPECT_EQ(Chosen("doyOrmd"), "Day Of Year");
  EXPECT_TRUE(window_test::IsSensitive(W("startTimeForm.sDOYForm")));
  EXPECT_FALSE(window_test::IsSensitive(W("startTimeForm.sMDForm")));
  EXPECT_FALSE(window_test::IsSensitive(W("endTimeForm.eMDForm")));
  // The labels and buttons.
  EXPECT_EQ(window_test::LabelText(W("startTimeForm.sLabel")), "Start Time");
  EXPECT_EQ(window_test::LabelText(W("endTimeForm.eLabel")), "End Time");
  EXPECT_EQ(window_test::LabelText(W("startTimeForm.sDOYForm.sDOYLabel")), "Day of Year");
  EXPECT_EQ(window_test::LabelText(W("endTimeForm.eMDForm.eMonthLabel")), "Month");
  EXPECT_EQ(window_test::LabelText(W("startTimeToEndTime")), "->");
  EXPECT_EQ(window_test::LabelText(W("endTimeToStartTime")), "<-");
  EXPECT_EQ(window_test::LabelText(W("buttonForm.okButton")), "Ok");
  EXPECT_EQ(window_test::LabelText(W("buttonForm.cancelButton")), "Cancel");
}

// Worked values: 01:02:03 is 3723 seconds, and 23:59:59 is 86399. Day 366 is accepted because 2004
// is a leap year. 999 ms is stored as 999 in milliseconds.
TEST_F(TimeDialogTest, OkWritesTheExactTextsAndUnits) {
  Type("startTimeForm.sYear", "1999");
  Type("startTimeForm.sDOYForm.sDayOfYear", "5");
  Type("startTimeForm.sHour", "1");
  Type("startTimeForm.sMinute", "2");
  Type("startTimeForm.sSecond", "3");
  Choose("startTimeForm.sNanoMicroMilli", "sMilli");
  Type("startTimeForm.sResidual", "999");
  Type("endTimeForm.eDOYForm.eDayOfYear", "366");
  Type("endTimeForm.eHour", "23");
  Type("endTimeForm.eMinute", "59");
  Type("endTimeForm.eSecond", "59");
  Choose("endTimeForm.eNanoMicroMilli", "eNano");
  Type("endTimeForm.eResidual", "999999999");
  Ok();
  EXPECT_EQ(TakeError(), "");
  EXPECT_FALSE(DialogShown());
  // A good Ok hides the dialog, posts no error and runs the hook exactly once.
  EXPECT_EQ(okHooks, 1);

  const Data *items = record->items;
  ExpectStored(items[ZT_START_TIME], record->startYear, record->startDay, items[ZT_START_RESIDUAL],
               items[ZT_START_UNIT],
               {"1999005 01 02 03", 3723, 1999, 5, 999, ZT_MILLISECONDS, "Milliseconds"});
  // The nanosecond value converts the unit: 999 × 1000000 = 999000000.
  EXPECT_EQ(ZolkStartTimeNanosecond(record.get()), 999000000);
  ExpectStored(items[ZT_STOP_TIME], record->stopYear, record->stopDay, items[ZT_STOP_RESIDUAL],
               items[ZT_STOP_UNIT],
               {"2004366 23 59 59", 86399, 2004, 366, 999999999, ZT_NANOSECONDS, "Nanoseconds"});
}

// Each case starts from the loaded block, makes one edit and presses Ok. The error must leave the
// record unchanged and the dialog shown.
TEST_F(TimeDialogTest, BadTimesShowAnErrorAndChangeNothing) {
  const std::string nextYear = std::to_string(ThisYear() + 1);
  struct Case {
    const char *what;
    const char *field, *text;     // one edit on the loaded times
    const char *unitMenu, *unit;  // a unit to choose after the edit, or null
    const char *message;
  };
  // Against the loaded times: day 63 starts after the stop's day 62. A stop on day 61 at 01:02:03
  // lies before the start's 12:30:45 on the same day. 1000 ms is a whole second. In the last case,
  // 5000 is typed as microseconds and then refused once the unit becomes milliseconds.
  const Case cases[] = {
      {"stop next year", "endTimeForm.eYear", nextYear.c_str(), nullptr, nullptr,
       "Invalid stop time!"},
      {"start in 1899", "startTimeForm.sYear", "1899", nullptr, nullptr, "Invalid start time!"},
      {"start after stop", "startTimeForm.sDOYForm.sDayOfYear", "63", nullptr, nullptr,
       "Beginning day is greater than end day!"},
      {"start year after stop", "startTimeForm.sYear", "2005", nullptr, nullptr,
       "Beginning year is greater than end year!"},
      {"stop before start in the day", "endTimeForm.eDOYForm.eDayOfYear", "61", nullptr, nullptr,
       "Beginning second is greater than end second!"},
      {"a minute the field refused", "startTimeForm.sMinute", "75", nullptr, nullptr,
       "Invalid start time!"},
      {"a residual of a second in ms", "endTimeForm.eResidual", "1000", nullptr, nullptr,
       "Invalid stop time!"},
      {"a residual the new unit refuses", "startTimeForm.sResidual", "5000",
       "startTimeForm.sNanoMicroMilli", "sMilli", "Invalid start time!"},
  };
  for (const Case &c : cases) {
    // Reset reloads the fields from the record, undoing the previous case's edit and unit choice.
    ZolkTimeDlgReset(dialog, record.get());
    okHooks = 0;
    Type(c.field, c.text);
    if (c.unit) Choose(c.unitMenu, c.unit);
    Ok();
    EXPECT_EQ(TakeError(), c.message) << c.what;
    EXPECT_TRUE(DialogShown()) << c.what;
    EXPECT_EQ(okHooks, 1) << c.what << ": the hook runs on every Ok";
    EXPECT_STREQ(record->items[ZT_START_TIME].text, "2004061 12 30 45") << c.what;
    EXPECT_STREQ(record->items[ZT_STOP_TIME].text, "2004062 01 02 03") << c.what;
    EXPECT_EQ(record->items[ZT_STOP_UNIT].value, ZT_MILLISECONDS) << c.what;
  }
}

// The stop is moved into the start's second. The start residual of 250 µs is 250000 ns, so 250000
// ns is equal and 249999 ns is earlier. 1249999 ns, 500 µs and 1 ms lie after the start, but by
// less than 1 ms, and get "Times can not be equal!".
TEST_F(TimeDialogTest, EqualAndCloseResiduals) {
  // The stop in the start's second (start residual 250 us), the residual in other units.
  Type("endTimeForm.eDOYForm.eDayOfYear", "61");
  Type("endTimeForm.eHour", "12");
  Type("endTimeForm.eMinute", "30");
  Type("endTimeForm.eSecond", "45");
  Choose("endTimeForm.eNanoMicroMilli", "eNano");
  struct Case {
    const char *unit, *residual, *message;
  };
  const Case cases[] = {
      {"eNano", "250000", "Beginning nano is greater than end nano!"},  // equal
      {"eNano", "249999", "Beginning nano is greater than end nano!"},
      {"eNano", "1249999", "Times can not be equal!"},  // one nanosecond short of 1 ms
      {"eMicro", "500", "Times can not be equal!"},
      {"eMilli", "1", "Times can not be equal!"},
  };
  for (const Case &c : cases) {
    // The unit is chosen before the residual is typed, so the typed number is taken in that unit.
    Choose("endTimeForm.eNanoMicroMilli", c.unit);
    Type("endTimeForm.eResidual", c.residual);
    okHooks = 0;
    Ok();
    EXPECT_EQ(TakeError(), c.message) << c.residual << " " << c.unit;
    EXPECT_TRUE(DialogShown()) << c.residual << " " << c.unit;
    EXPECT_EQ(okHooks, 1);
    EXPECT_STREQ(record->items[ZT_STOP_TIME].text, "2004062 01 02 03");
  }
  // One millisecond after the start: accepted.
  Choose("endTimeForm.eNanoMicroMilli", "eMicro");
  // 1250 µs is exactly 1 ms after the start's 250 µs; it is the first stop the dialog accepts.
  Type("endTimeForm.eResidual", "1250");
  Ok();
  EXPECT_EQ(TakeError(), "");
  EXPECT_FALSE(DialogShown());
  // The stop text matches the start's because both fall in the same second. Only the residual
  // differs: 1250 µs is 1250000 ns.
  EXPECT_STREQ(record->items[ZT_STOP_TIME].text, "2004061 12 30 45");
  EXPECT_EQ(ZolkStopTimeNanosecond(record.get()), 1250000);
}

// Cancel hides the dialog without touching the record, yet the fields keep the typed values until
// a Reset.
TEST_F(TimeDialogTest, CancelThenShowKeepsTheEdits) {
  Type("startTimeForm.sHour", "5");
  Choose("startTimeForm.sNanoMicroMilli", "sNano");
  window_test::Press(W("buttonForm.cancelButton"));
  EXPECT_FALSE(DialogShown());
  EXPECT_STREQ(record->items[ZT_START_TIME].text, "2004061 12 30 45");
  EXPECT_EQ(record->items[ZT_START_UNIT].value, ZT_MICROSECONDS);

  ZolkTimeDlgShow(dialog, 1);
  EXPECT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(dialogShell); }));
  EXPECT_EQ(Shown("startTimeForm.sHour"), "5");
  EXPECT_EQ(Chosen("startTimeForm.sNanoMicroMilli"), "Nano");
  // A new or opened job reloads the block.
  ZolkTimeDlgReset(dialog, record.get());
  EXPECT_EQ(Shown("startTimeForm.sHour"), "12");
  EXPECT_EQ(Chosen("startTimeForm.sNanoMicroMilli"), "Micro");
}

// Hiding stores nothing, posts no error and runs no hook. Hiding an already hidden dialog changes
// nothing.
TEST_F(TimeDialogTest, HideThenShowKeepsTheEditsAndStoresNothing) {
  Type("endTimeForm.eMinute", "40");
  ZolkTimeDlgHide(dialog);
  EXPECT_FALSE(DialogShown());
  EXPECT_EQ(okHooks, 0);
  EXPECT_EQ(TakeError(), "");
  EXPECT_STREQ(record->items[ZT_STOP_TIME].text, "2004062 01 02 03");
  ZolkTimeDlgHide(dialog);  // already hidden
  EXPECT_FALSE(DialogShown());
  ZolkTimeDlgShow(dialog, 1);
  EXPECT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(dialogShell); }));
  EXPECT_EQ(Shown("endTimeForm.eMinute"), "40");
}

TEST_F(TimeDialogTest, WindowManagerCloseThenShow) {
  // A close from the window manager must only hide the dialog, so Show can bring the same dialog
  // back.
  window_test::CloseByWindowManager(dialogShell);
  EXPECT_TRUE(window_test::PumpUntil([&] { return !window_test::IsShown(dialogShell); }));
  ZolkTimeDlgShow(dialog, 1);
  EXPECT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(dialogShell); }));
}

TEST_F(TimeDialogTest, CopyButtonsCopyFieldsUnitsAndMonths) {
  // Day 100 of 2004 is April 9: 31 + 29 + 31 = 91 days end in March, and 100 − 91 = 9.
  Type("startTimeForm.sDOYForm.sDayOfYear", "100");  // April 9, 2004
  Type("startTimeForm.sResidual", "999999");
  window_test::Press(W("startTimeToEndTime"));
  EXPECT_EQ(Shown("endTimeForm.eDOYForm.eDayOfYear"), "100");
  EXPECT_EQ(Shown("endTimeForm.eMDForm.eDay"), "9");
  EXPECT_EQ(Chosen("endTimeForm.eMDForm.eMonth"), "April");
  EXPECT_EQ(Chosen("endTimeForm.eNanoMicroMilli"), "Micro");
  // The copy takes the unit together with the residual. The hour and second come from the loaded
  // start, since only the day and residual were edited.
  EXPECT_EQ(Shown("endTimeForm.eResidual"), "999999") << "taken in the copied unit";
  EXPECT_EQ(Shown("endTimeForm.eHour"), "12");
  EXPECT_EQ(Shown("endTimeForm.eSecond"), "45");

  Type("endTimeForm.eYear", "2003");
  // 2003 is not a leap year, so day 365 is December 31.
  Type("endTimeForm.eDOYForm.eDayOfYear", "365");
  Choose("endTimeForm.eNanoMicroMilli", "eMilli");
  Type("endTimeForm.eResidual", "5");
  window_test::Press(W("endTimeToStartTime"));
  EXPECT_EQ(Shown("startTimeForm.sYear"), "2003");
  EXPECT_EQ(Chosen("startTimeForm.sMDForm.sMonth"), "December");
  EXPECT_EQ(Shown("startTimeForm.sMDForm.sDay"), "31");
  EXPECT_EQ(Chosen("startTimeForm.sNanoMicroMilli"), "Milli");
  EXPECT_EQ(Shown("startTimeForm.sResidual"), "5");

  // In month/day entry the day of year follows the copied month and day.
  Choose("doyOrmd", "md");
  // The start year is now 2003, copied back above. May 10 is 31 + 28 + 31 + 30 + 10 = day 130.
  Choose("startTimeForm.sMDForm.sMonth", "sMay");
  Type("startTimeForm.sMDForm.sDay", "10");
  EXPECT_EQ(Shown("startTimeForm.sDOYForm.sDayOfYear"), "130");
  window_test::Press(W("startTimeToEndTime"));
  EXPECT_EQ(Chosen("endTimeForm.eMDForm.eMonth"), "May");
  EXPECT_EQ(Shown("endTimeForm.eDOYForm.eDayOfYear"), "130");
}

TEST_F(TimeDialogTest, ModeSwitchKeepsTheTimes) {
  Choose("doyOrmd", "md");
  EXPECT_EQ(Chosen("doyOrmd"), "Month/Day");
  EXPECT_FALSE(window_test::IsSensitive(W("startTimeForm.sDOYForm")));
  EXPECT_TRUE(window_test::IsSensitive(W("startTimeForm.sMDForm")));
  EXPECT_TRUE(window_test::IsSensitive(W("endTimeForm.eMDForm")));
  EXPECT_EQ(Shown("startTimeForm.sDOYForm.sDayOfYear"), "61");
  EXPECT_EQ(Chosen("startTimeForm.sMDForm.sMonth"), "March");
  EXPECT_EQ(Shown("startTimeForm.sMDForm.sDay"), "1");
  // Choosing the active mode again must neither reset nor recompute the fields.
  Choose("doyOrmd", "md");  // choosing it again changes nothing

  // March 1: day 61 in 2004, 60 in 2003; February 31 of 2003 is day 62.
  Type("startTimeForm.sYear", "2003");
  EXPECT_EQ(Shown("startTimeForm.sDOYForm.sDayOfYear"), "60");
  Choose("startTimeForm.sMDForm.sMonth", "sFebruary");
  Type("startTimeForm.sMDForm.sDay", "31");
  EXPECT_EQ(Shown("startTimeForm.sDOYForm.sDayOfYear"), "62");
  Choose("startTimeForm.sMDForm.sMonth", "sMay");
  Type("startTimeForm.sMDForm.sDay", "10");
  EXPECT_EQ(Shown("startTimeForm.sDOYForm.sDayOfYear"), "130");

  Choose("doyOrmd", "doy");
  EXPECT_TRUE(window_test::IsSensitive(W("startTimeForm.sDOYForm")));
  EXPECT_FALSE(window_test::IsSensitive(W("startTimeForm.sMDForm")));
  EXPECT_EQ(Shown("startTimeForm.sDOYForm.sDayOfYear"), "130");
  EXPECT_EQ(Chosen("startTimeForm.sMDForm.sMonth"), "May");
  // Day 200 of 2003: January through June hold 181 days, so it is July 19. That day is what Ok
  // stores.
  Type("startTimeForm.sDOYForm.sDayOfYear", "200");  // July 19, 2003
  EXPECT_EQ(Chosen("startTimeForm.sMDForm.sMonth"), "July");
  EXPECT_EQ(Shown("startTimeForm.sMDForm.sDay"), "19");
  Ok();
  EXPECT_EQ(TakeError(), "");
  EXPECT_STREQ(record->items[ZT_START_TIME].text, "2003200 12 30 45");
}

// Reset must replace the typed January 3 with the record's new start. In 2003, day 100 is April
// 10, since 31 + 28 + 31 = 90. The stop end is reloaded too, as March 2 of 2004.
TEST_F(TimeDialogTest, ResetInMonthDayEntryShowsTheLoadedDate) {
  Choose("doyOrmd", "md");
  Choose("startTimeForm.sMDForm.sMonth", "sJanuary");
  Type("startTimeForm.sMDForm.sDay", "3");
  SetTime(record.get(), true, "2003100 00 00 00", 0, ZT_NANOSECONDS);
  ZolkTimeDlgReset(dialog, record.get());
  EXPECT_EQ(Shown("startTimeForm.sDOYForm.sDayOfYear"), "100");
  EXPECT_EQ(Chosen("startTimeForm.sMDForm.sMonth"), "April");
  EXPECT_EQ(Shown("startTimeForm.sMDForm.sDay"), "10");
  EXPECT_EQ(Shown("endTimeForm.eDOYForm.eDayOfYear"), "62");
  EXPECT_EQ(Shown("endTimeForm.eMDForm.eDay"), "2");
  Ok();
  EXPECT_EQ(TakeError(), "");
  EXPECT_STREQ(record->items[ZT_START_TIME].text, "2003100 00 00 00");
}

TEST_F(TimeDialogTest, DeletedAfterItsWindowsWent) {
  // Destroying the main shell takes the dialog's widgets with it, which leaves baseWidget null.
  // ZolkTimeDlgDestroy then only has the object itself to free.
  XtDestroyWidget(shell);
  window_test::Pump();
  EXPECT_EQ(dialog->baseWidget(), nullptr);
  EXPECT_TRUE(window_test::ShellsByTitle("Set Time").empty());
  ZolkTimeDlgDestroy(dialog);  // frees only its own memory (AddressSanitizer watches)
  dialog = nullptr;
  // TearDown destroys shell, so a live shell is made for it; dialog is already null.
  shell = window_test::MakeTopLevelShell();  // for TearDown
}

// After Destroy, the shell titled "Set Time" is gone. Each call with a null dialog must do
// nothing; the test passes simply by not crashing.
TEST_F(TimeDialogTest, DestroyTakesTheShell) {
  ZolkTimeDlgDestroy(dialog);
  dialog = nullptr;
  window_test::Pump();
  EXPECT_TRUE(window_test::ShellsByTitle("Set Time").empty());
  ZolkTimeDlgShow(nullptr, 1);
  ZolkTimeDlgHide(nullptr);
  ZolkTimeDlgReset(nullptr, record.get());
  ZolkTimeDlgAddCallback(nullptr, CountOk, nullptr);
}

}  // namespace
