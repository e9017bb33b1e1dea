// The question and the message dialogs on a real display: every way AskUser is answered, the
// reused question dialog, the dialog made again after its parent went, PostDialog's one
// button, and the busy cursor.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/MessageB.h>

#include <string>
#include <vector>

#include "tests/support/window_harness.h"
#include "ui/message_dialogs.h"

namespace {

using window_test::Answer;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell = window_test::MakeTopLevelShell();
    form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, XmNwidth, 200, XmNheight, 100,
                                   nullptr);
    ASSERT_TRUE(window_test::ShowShell(shell));
  }
  void TearDown() override {
    XtDestroyWidget(shell);
    window_test::Pump();
  }
  Widget shell = nullptr;
  Widget form = nullptr;
};

TEST_F(DialogTest, AskUserAnswers) {
  struct Case {
    Answer answer;
    int expected;
  };
  const Case cases[] = {{Answer::Yes, 1},
                        {Answer::No, 0},
                        {Answer::Popdown, 0},
                        {Answer::WindowManagerClose, 0},
                        {Answer::Yes, 1}};
  Widget first_dialog = nullptr;
  int asked = 0;
  for (const Case &c : cases) {
    const std::string question = "Overwrite the file f" + std::to_string(++asked) + ".CSV? ";
    auto seen = window_test::AnswerNextQuestion(c.answer);
    EXPECT_EQ(AskUser(form, question.c_str()), c.expected) << "question " << asked;
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->message, question);
    EXPECT_EQ(seen->title, "Query?");
    EXPECT_EQ(seen->yes, "Yes");
    EXPECT_EQ(seen->no, "No");
    EXPECT_FALSE(seen->helpSensitive);
    if (!first_dialog) first_dialog = seen->dialog;
    EXPECT_EQ(seen->dialog, first_dialog) << "the question dialog is reused";
    EXPECT_TRUE(window_test::PumpUntil([] { return !window_test::FindShownShell("Query?"); }));
  }
  EXPECT_EQ(window_test::ShellsByTitle("Query?").size(), 1u);
  EXPECT_EQ(window_test::WindowName(XtParent(first_dialog)), "Query?");
}

TEST_F(DialogTest, QuestionDialogIsMadeAgainAfterItsParentWentAway) {
  Widget other = window_test::MakeTopLevelShell("other");
  Widget other_form = XtVaCreateManagedWidget("otherForm", xmFormWidgetClass, other, XmNwidth, 50,
                                              XmNheight, 50, nullptr);
  ASSERT_TRUE(window_test::ShowShell(other));
  window_test::AnswerNextQuestion(Answer::Yes);
  EXPECT_EQ(AskUser(other_form, "First?"), 1);
  XtDestroyWidget(other);
  window_test::Pump();

  auto seen = window_test::AnswerNextQuestion(Answer::No);
  EXPECT_EQ(AskUser(form, "Second?"), 0);
  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->message, "Second?");
  EXPECT_EQ(XtParent(XtParent(seen->dialog)), form);
}

TEST_F(DialogTest, AskUserDispatchesPendingWorkBeforeShowingAndMapsTheShell) {
  XUnmapWindow(XtDisplay(shell), XtWindow(shell));
  XSync(XtDisplay(shell), False);
  bool question_was_shown = true;
  XtAppAddTimeOut(
      window_test::App(), 0,
      [](XtPointer shown, XtIntervalId *) {
        *static_cast<bool *>(shown) = window_test::FindShownShell("Query?") != nullptr;
      },
      &question_was_shown);
  window_test::AnswerNextQuestion(Answer::Yes);
  EXPECT_EQ(AskUser(form, "Pending?"), 1);
  EXPECT_FALSE(question_was_shown);
  EXPECT_TRUE(window_test::IsShown(shell));
}

TEST_F(DialogTest, PostDialogShowsOnlyOk) {
  struct Case {
    int type;
    const char *title;
    const char *message;
  };
  const Case cases[] = {{XmDIALOG_ERROR, "Error Encountered", "Something failed."},
                        {XmDIALOG_INFORMATION, "About...", "ZOLKtoPDS"},
                        {XmDIALOG_MESSAGE, "Status", "The file x.CSV has been generated."}};
  for (const Case &c : cases) {
    Widget dialog = PostDialog(form, c.type, c.message, c.title);
    ASSERT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(XtParent(dialog)); }));
    EXPECT_EQ(window_test::FindShownShell(c.title), XtParent(dialog));
    EXPECT_STREQ(XtName(dialog), "dialog");
    EXPECT_EQ(window_test::XmStringText(dialog, XmNmessageString), c.message);
    unsigned char type = 0;
    XtVaGetValues(dialog, XmNdialogType, &type, nullptr);
    EXPECT_EQ(type, c.type);
    EXPECT_TRUE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON)));

    window_test::Press(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
    EXPECT_TRUE(window_test::PumpUntil([&] { return !window_test::IsShown(XtParent(dialog)); }));
    EXPECT_EQ(window_test::ShellsByTitle(c.title), std::vector<Widget>{XtParent(dialog)})
        << "hidden, not destroyed";
    EXPECT_EQ(XtParent(XtParent(dialog)), form);
  }
}

// Counts X protocol errors instead of ending the program.
int x_errors = 0;
int CountError(Display *, XErrorEvent *) { return ++x_errors, 0; }

TEST_F(DialogTest, WatchCursorOnAndOff) {
  XErrorHandler previous = XSetErrorHandler(CountError);
  Widget unrealized = XtVaCreateWidget("unrealized", xmFormWidgetClass, form, nullptr);
  SetWatchCursor(unrealized);
  ResetCursor(unrealized);
  SetWatchCursor(form);
  SetWatchCursor(form);
  ResetCursor(form);
  XSync(XtDisplay(form), False);
  XSetErrorHandler(previous);
  EXPECT_EQ(x_errors, 0);
}

}  // namespace
