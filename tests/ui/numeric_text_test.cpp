// The numeric field on a real display: limits and arrow sensitivity, typing, pasting and the
// digit check, the arrows with auto-repeat, the owner's callbacks, and the two ways it ends.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/TextF.h>

#include <climits>
#include <string>

#include "tests/support/window_harness.h"
#include "ui/numeric_text.h"

namespace {

// The field with its repeat timer and an override of one callback in view.
class Field : public NumericText {
 public:
  using NumericText::NumericText;
  using NumericText::timer;
  // Counts each call and forwards it to the base class, so a test can see that the field reaches
  // UpdateValue through the override.
  void UpdateValue(Widget w, XtPointer data, XtPointer call) override {
    ++updates;
    NumericText::UpdateValue(w, data, call);
  }
  int updates = 0;
};

// Builds a form named startTimeForm holding the field sMinute and shows the shell. It then finds
// the text field and both arrows by path under the form, and the asserts stop any test whose
// widgets were not found.
class NumericTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell = window_test::MakeTopLevelShell();
    block = XtVaCreateManagedWidget("startTimeForm", xmFormWidgetClass, shell, nullptr);
    field = new Field("sMinute");
    field->create(block);
    field->manage();
    ASSERT_TRUE(window_test::ShowShell(shell));
    text = window_test::FindWidget(block, "sMinute.textfield");
    up = window_test::FindWidget(block, "sMinute.upArrow");
    down = window_test::FindWidget(block, "sMinute.downArrow");
    ASSERT_TRUE(text && up && down);
  }
  // The field is deleted before its widgets are destroyed, and Pump lets the destruction finish.
  // Tests that delete the field themselves leave it null.
  void TearDown() override {
    delete field;
    XtDestroyWidget(shell);
    window_test::Pump();
  }
  // Focus on the text field, which selects the whole text.
  void Focus() { window_test::CallCallbacks(text, XmNfocusCallback, XmCR_FOCUS, FocusIn); }
  // The tests vary the event type of the arm: a ButtonPress arm starts the auto-repeat, while a
  // KeyPress arm steps once only.
  void ArmByMouse(Widget arrow) {
    window_test::CallCallbacks(arrow, XmNarmCallback, XmCR_ARM, ButtonPress);
  }
  void ArmByKey(Widget arrow) {
    window_test::CallCallbacks(arrow, XmNarmCallback, XmCR_ARM, KeyPress);
  }
  void Disarm(Widget arrow) {
    window_test::CallCallbacks(arrow, XmNdisarmCallback, XmCR_DISARM, ButtonRelease);
  }

  Widget shell = nullptr, block = nullptr, text = nullptr, up = nullptr, down = nullptr;
  Field *field = nullptr;
};

// The default limits run from -2147483647 to INT_MAX. So SetValue(INT_MIN) keeps -5, and at
// INT_MAX the up arrow greys.
TEST_F(NumericTextTest, StartsAtZeroWithTheDefaultLimits) {
  EXPECT_STREQ(field->className(), "NumericText");
  EXPECT_EQ(field->GetValue(), 0);
  EXPECT_EQ(window_test::FieldText(text), "0");
  field->SetValue(-5);
  EXPECT_EQ(window_test::FieldText(text), "-5");
  EXPECT_EQ(field->GetValue(), -5);
  field->SetValue(INT_MIN);  // below the default lower limit -2147483647
  EXPECT_EQ(field->GetValue(), -5);
  EXPECT_EQ(window_test::FieldText(text), "-5");
  field->SetValue(INT_MAX);
  EXPECT_EQ(window_test::FieldText(text), "2147483647");
  EXPECT_FALSE(window_test::IsSensitive(up));
  EXPECT_TRUE(window_test::IsSensitive(down));
}

// A key step down from 59 gives 58 and makes both arrows sensitive again. SetValue(60) is outside
// 0..59, so 0 stays shown.
TEST_F(NumericTextTest, ArrowsGreyAtTheLimits) {
  field->SetLimits(0, 59);
  field->SetValue(59);
  EXPECT_FALSE(window_test::IsSensitive(up));
  EXPECT_TRUE(window_test::IsSensitive(down));
  ArmByKey(down);
  Disarm(down);
  EXPECT_EQ(field->GetValue(), 58);
  EXPECT_TRUE(window_test::IsSensitive(up));
  EXPECT_TRUE(window_test::IsSensitive(down));
  field->SetValue(0);
  EXPECT_TRUE(window_test::IsSensitive(up));
  EXPECT_FALSE(window_test::IsSensitive(down));
  field->SetValue(60);
  EXPECT_EQ(field->GetValue(), 0);
  EXPECT_EQ(window_test::FieldText(text), "0");
}

// Changing the limits neither clamps the value nor greys the arrows again; only the next SetValue
// is checked against 40..50.
TEST_F(NumericTextTest, LimitsAloneChangeNothingShown) {
  field->SetLimits(0, 59);
  field->SetValue(30);
  field->SetLimits(40, 50);
  EXPECT_EQ(field->GetValue(), 30);
  EXPECT_EQ(window_test::FieldText(text), "30");
  EXPECT_TRUE(window_test::IsSensitive(up));
  EXPECT_TRUE(window_test::IsSensitive(down));
  field->SetValue(45);
  EXPECT_EQ(field->GetValue(), 45);
}

// Text set outside the limits stays shown, while GetValue keeps the last value within them and
// ShowsValue turns false. Focus selects all of the text, so the typed keys replace it.
TEST_F(NumericTextTest, TypingOutsideTheLimitsKeepsTheValue) {
  field->SetLimits(0, 59);
  field->SetValue(30);
  Focus();
  window_test::SetText(text, "75");
  EXPECT_EQ(window_test::FieldText(text), "75");
  EXPECT_EQ(field->GetValue(), 30);
  EXPECT_FALSE(field->ShowsValue());
  Focus();
  window_test::TypeKeys(text, "42");
  EXPECT_EQ(field->GetValue(), 42);
  EXPECT_TRUE(field->ShowsValue());
  EXPECT_GT(field->updates, 0) << "the overriding callback runs";
  // Key by key, "7" is a number within the limits and "75" is not.
  Focus();
  window_test::TypeKeys(text, "75");
  EXPECT_EQ(window_test::FieldText(text), "75");
  EXPECT_EQ(field->GetValue(), 7);
}

// With nothing selected, "a" at the cursor is refused. After Focus, "b-" would replace the
// selection and is refused as a whole. A program's SetText is filtered down to its digits.
TEST_F(NumericTextTest, LettersNeverGetIn) {
  field->SetValue(30);
  window_test::TypeKeys(text, "a");  // at the cursor
  EXPECT_EQ(window_test::FieldText(text), "30");
  Focus();
  window_test::TypeKeys(text, "b-");  // replacing the selected text
  EXPECT_EQ(window_test::FieldText(text), "30");
  EXPECT_EQ(field->GetValue(), 30);
  window_test::SetText(text, "4x5");  // any edit, also a program's
  EXPECT_EQ(window_test::FieldText(text), "45");
}

// The cursor is put after "30" with no selection, so Backspace removes the 0. Delete at position 0
// deletes after the cursor and is refused.
TEST_F(NumericTextTest, BackspaceDeletesTheDeleteKeyDoesNot) {
  field->SetValue(30);
  XmTextFieldClearSelection(text, CurrentTime);
  XmTextFieldSetInsertionPosition(text, 2);
  window_test::PressKey(text, "BackSpace", "delete-previous-character");
  EXPECT_EQ(window_test::FieldText(text), "3");
  EXPECT_EQ(field->GetValue(), 3);
  XmTextFieldSetInsertionPosition(text, 0);
  window_test::PressKey(text, "Delete", "delete-next-character");
  EXPECT_EQ(window_test::FieldText(text), "3");
}

// The source field supplies "1a2" through the clipboard. The copy needs a server timestamp, hence
// the Pump before reading the last one. The paste arrives asynchronously, hence PumpUntil.
TEST_F(NumericTextTest, PastingKeepsTheDigits) {
  Widget source = XtVaCreateManagedWidget("source", xmTextFieldWidgetClass, block, XmNtopAttachment,
                                          XmATTACH_WIDGET, XmNtopWidget, field->baseWidget(),
                                          XmNvalue, "1a2", nullptr);
  window_test::Pump();
  const Time now = XtLastTimestampProcessed(XtDisplay(source));
  XmTextFieldSetSelection(source, 0, 3, now);
  ASSERT_TRUE(XmTextFieldCopy(source, now));
  field->set_textfield_value("");
  ASSERT_TRUE(XmTextFieldPaste(text));
  ASSERT_TRUE(window_test::PumpUntil([&] { return window_test::FieldText(text) == "12"; }));
  EXPECT_EQ(field->GetValue(), 12);
}

// Digit strings beyond the int range are shown but not taken as the value. 2147483647 is the
// default upper limit and greys the up arrow.
TEST_F(NumericTextTest, NumbersBeyondAnIntAreNotTaken) {
  field->SetValue(7);
  window_test::SetText(text, "99999999999999999999");
  EXPECT_EQ(field->GetValue(), 7);
  window_test::SetText(text, "2147483648");
  EXPECT_EQ(field->GetValue(), 7);
  Focus();
  window_test::TypeKeys(text, "2147483647");
  EXPECT_EQ(field->GetValue(), 2147483647);
  EXPECT_FALSE(window_test::IsSensitive(up));
}

// A mouse arm steps once at once and sets the repeat timer. The repeats run while pumping until
// the timer is cleared at 59, and the later disarm adds no step.
TEST_F(NumericTextTest, HoldingTheUpArrowRepeatsUpToTheLimit) {
  field->SetLimits(0, 59);
  field->SetValue(55);
  ArmByMouse(up);
  EXPECT_EQ(field->GetValue(), 56) << "one step at once";
  EXPECT_NE(field->timer, XtIntervalId{0});
  EXPECT_TRUE(window_test::PumpUntil([&] { return field->timer == 0; }));
  EXPECT_EQ(field->GetValue(), 59);
  EXPECT_FALSE(window_test::IsSensitive(up));
  Disarm(up);
  EXPECT_EQ(field->GetValue(), 59);
}

// Disarming clears the pending timer; arming by key steps once and sets no timer.
TEST_F(NumericTextTest, ReleasingStopsTheRepeatAndKeysNeverRepeat) {
  field->SetLimits(0, 59);
  field->SetValue(20);
  ArmByMouse(down);
  EXPECT_EQ(field->GetValue(), 19);
  Disarm(down);
  EXPECT_EQ(field->timer, XtIntervalId{0});
  ArmByKey(up);
  EXPECT_EQ(field->GetValue(), 20);
  EXPECT_EQ(field->timer, XtIntervalId{0});
}

// These are plain globals because the owner callback is a free function.
int changes = 0;
void CountChange(Widget, XtPointer, XtPointer) { ++changes; }

// SetValue and set_textfield_value each run the owner's callback once. After RemoveCallback,
// SetValue no longer runs it.
TEST_F(NumericTextTest, OwnerCallbacksFollowTheText) {
  changes = 0;
  field->AddCallback(CountChange, nullptr);
  field->SetValue(10);
  EXPECT_EQ(changes, 1);
  field->set_textfield_value("12");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(field->GetValue(), 12);
  field->RemoveCallback(CountChange, nullptr);
  field->SetValue(11);
  EXPECT_EQ(changes, 2);
  field->set_textfield_columns(6);
  short columns = 0;
  XtVaGetValues(text, XmNcolumns, &columns, nullptr);
  EXPECT_EQ(columns, 6);
  field->SetSensitive(False);
  EXPECT_FALSE(window_test::IsSensitive(text));
}

TEST_F(NumericTextTest, FocusSelectsTheWholeText) {
  field->SetValue(1234);
  Focus();
  // The selection comes back as an allocated copy, which is freed with XtFree.
  char *selected = XmTextFieldGetSelection(text);
  ASSERT_NE(selected, nullptr);
  EXPECT_STREQ(selected, "1234");
  XtFree(selected);
}

// Destroying the form under the field while it repeats clears its base widget and, once events
// run, its timer. Deleting the field afterwards must touch none of the destroyed widgets.
TEST_F(NumericTextTest, ParentDestroyedWhileRepeatingThenDeleted) {
  field->SetLimits(0, 59);
  field->SetValue(10);
  ArmByMouse(up);
  ASSERT_NE(field->timer, XtIntervalId{0});
  XtDestroyWidget(block);
  window_test::Pump();
  EXPECT_EQ(field->baseWidget(), nullptr);
  EXPECT_TRUE(window_test::PumpUntil([&] { return field->timer == 0; }));
  delete field;  // frees only its own memory (AddressSanitizer watches)
  field = nullptr;
}

TEST_F(NumericTextTest, DeletedWhileRepeating) {
  field->SetLimits(0, 59);
  field->SetValue(10);
  ArmByMouse(up);
  delete field;  // the pending repeat must not fire on freed memory
  field = nullptr;
  bool fired = false;
  // The 300 ms timeout is added after the delete. Pumping until it fires gives a repeat timer left
  // behind the chance to run within the test.
  XtAppAddTimeOut(
      window_test::App(), 300, [](XtPointer f, XtIntervalId *) { *static_cast<bool *>(f) = true; },
      &fired);
  EXPECT_TRUE(window_test::PumpUntil([&] { return fired; }));
}

}  // namespace
