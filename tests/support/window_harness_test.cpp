// The harness drives widgets as dispatched input: a callback that destroys its own window (as a
// dialog's Dismiss or Ok does) leaves the widgets alive until the dispatch ends, so the rest of
// the callback list still runs on live widgets, and the window is gone once the helper returns.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <functional>
#include <string>

#include "tests/support/window_harness.h"

namespace {

// What the callbacks saw.
struct Seen {
  bool destroyed = false;                // the shell's destroy callback ran
  bool destroyedInsideCallback = false;  // ...already when XtDestroyWidget returned
  bool laterCallbackRan = false;         // the next callback of the same list ran
  bool laterCallbackSawDestroyed = false;
};
Seen seen;

void MarkDestroyed(Widget, XtPointer, XtPointer) { seen.destroyed = true; }

// First callback of the list: destroys the whole window, as a dialog's own button does.
void DestroyWindow(Widget, XtPointer shell, XtPointer) {
  XtDestroyWidget(static_cast<Widget>(shell));
  seen.destroyedInsideCallback = seen.destroyed;
}

// Second callback of the list: Xt still walks the list after the first one.
void RunAfterDestroy(Widget, XtPointer, XtPointer) {
  seen.laterCallbackRan = true;
  seen.laterCallbackSawDestroyed = seen.destroyed;
}

class HarnessTest : public ::testing::Test {
 protected:
  // A shown window with a button, a list of two items, a text field and an option menu.
  void Build() {
    shell = window_test::MakeTopLevelShell();
    XtAddCallback(shell, XmNdestroyCallback, MarkDestroyed, nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, nullptr);
    button = XtVaCreateManagedWidget("button", xmPushButtonWidgetClass, form, nullptr);
    list = XtVaCreateManagedWidget("list", xmListWidgetClass, form, XmNtopAttachment,
                                   XmATTACH_WIDGET, XmNtopWidget, button, nullptr);
    XmString items[] = {XmStringCreateLocalized(const_cast<char *>("one")),
                        XmStringCreateLocalized(const_cast<char *>("two"))};
    XtVaSetValues(list, XmNitems, items, XmNitemCount, 2, nullptr);
    for (XmString item : items) XmStringFree(item);
    text = XtVaCreateManagedWidget("text", xmTextFieldWidgetClass, form, XmNtopAttachment,
                                   XmATTACH_WIDGET, XmNtopWidget, list, nullptr);
    Widget pulldown = XmCreatePulldownMenu(form, const_cast<char *>("pulldown"), nullptr, 0);
    entry = XtVaCreateManagedWidget("entry", xmPushButtonWidgetClass, pulldown, nullptr);
    Arg args[3];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    XtSetArg(args[1], XmNtopAttachment, XmATTACH_WIDGET);
    XtSetArg(args[2], XmNtopWidget, text);
    option = XmCreateOptionMenu(form, const_cast<char *>("option"), args, 3);
    XtManageChild(option);
    ASSERT_TRUE(window_test::ShowShell(shell));
    seen = Seen{};
  }
  void Finish() {
    if (!seen.destroyed) XtDestroyWidget(shell);
    window_test::Pump();
  }
  // Makes the callback list named list of w destroy the window and then run one more callback.
  void DestroyFrom(Widget w, const char *callbackList) {
    XtAddCallback(w, callbackList, DestroyWindow, shell);
    XtAddCallback(w, callbackList, RunAfterDestroy, nullptr);
  }

 public:  // the cases below pick their widget
  Widget shell = nullptr, button = nullptr, list = nullptr, text = nullptr;
  Widget option = nullptr, entry = nullptr;  // the option menu and its one entry
};

TEST_F(HarnessTest, EveryDriverDefersDestructionToTheEndOfItsDispatch) {
  struct Case {
    const char *driver;
    std::function<Widget(HarnessTest &)> widget;
    const char *callbackList;
    std::function<void(HarnessTest &, Widget)> drive;
  };
  const Case cases[] = {
      {"Press", [](HarnessTest &t) { return t.button; }, XmNactivateCallback,
       [](HarnessTest &, Widget w) { window_test::Press(w); }},
      {"CallCallbacks", [](HarnessTest &t) { return t.button; }, XmNarmCallback,
       [](HarnessTest &, Widget w) {
         window_test::CallCallbacks(w, XmNarmCallback, XmCR_ARM, ButtonPress);
       }},
      {"ChooseOption", [](HarnessTest &t) { return t.entry; }, XmNactivateCallback,
       [](HarnessTest &t, Widget w) { window_test::ChooseOption(t.option, w); }},
      {"SelectListItem", [](HarnessTest &t) { return t.list; }, XmNbrowseSelectionCallback,
       [](HarnessTest &, Widget w) { window_test::SelectListItem(w, 2); }},
      {"SetText", [](HarnessTest &t) { return t.text; }, XmNvalueChangedCallback,
       [](HarnessTest &, Widget w) { window_test::SetText(w, "new"); }},
      {"TypeKeys", [](HarnessTest &t) { return t.text; }, XmNvalueChangedCallback,
       [](HarnessTest &, Widget w) { window_test::TypeKeys(w, "x"); }},
      {"PressKey", [](HarnessTest &t) { return t.text; }, XmNvalueChangedCallback,
       [](HarnessTest &, Widget w) { window_test::PressKey(w, "a", "self-insert"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.driver);
    Build();
    Widget w = c.widget(*this);
    DestroyFrom(w, c.callbackList);
    c.drive(*this, w);
    EXPECT_FALSE(seen.destroyedInsideCallback);
    EXPECT_TRUE(seen.laterCallbackRan);
    EXPECT_FALSE(seen.laterCallbackSawDestroyed);
    EXPECT_TRUE(seen.destroyed);  // once the helper returns
    Finish();
  }
}

// The work runs once; a nested request (a press from inside a callback, as a timer answering a
// question does) completes before the outer work goes on.
TEST(RunDispatched, RunsOnceAndNests) {
  int outer = 0, inner = 0;
  window_test::RunDispatched([&] {
    ++outer;
    window_test::RunDispatched([&] { ++inner; });
    EXPECT_EQ(inner, 1);
  });
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 1);
  window_test::Pump();
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 1);
}

// The pointer stays off the test's windows, even one covering the screen's centre, where the
// server first puts it: no real crossing event reaches a widget.
TEST(Pointer, IsNeverOverAShownWindow) {
  Widget shell = window_test::MakeTopLevelShell();
  XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, XmNwidth, 1000, XmNheight, 800,
                          nullptr);
  ASSERT_TRUE(window_test::ShowShell(shell));
  Display *display = window_test::TheDisplay();
  Window root, child;
  int rootX, rootY, x, y;
  unsigned int buttons;
  ASSERT_TRUE(XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x,
                            &y, &buttons));
  EXPECT_EQ(child, static_cast<Window>(None)) << "pointer at " << rootX << "," << rootY;
  XtDestroyWidget(shell);
  window_test::Pump();
}

}  // namespace
