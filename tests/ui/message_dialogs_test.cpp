// The question and the message dialogs on a real display: every way AskUser is answered, the
// reused question dialog, the dialog made again after its parent went, PostDialog's one
// button, long messages and questions wrapped to the screen, the wait for a message's
// dismissal, and the busy cursor.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/MessageB.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/window_harness.h"
#include "ui/message_dialogs.h"

namespace {

using window_test::Answer;

// Each test gets a fresh shown shell holding a 200 by 100 form that serves as the parent of the
// dialogs; TearDown destroys the shell and pumps, so the dialogs made under form go with it before
// the next test starts.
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
  // The cases run in order against one reused question dialog: Popdown and a window manager's
  // close both count as No (0), and the final Yes shows that the dialog still answers 1 after
  // being popped down and closed.
  const Case cases[] = {{Answer::Yes, 1},
                        {Answer::No, 0},
                        {Answer::Popdown, 0},
                        {Answer::WindowManagerClose, 0},
                        {Answer::Yes, 1}};
  Widget first_dialog = nullptr;
  int asked = 0;
  for (const Case &c : cases) {
    // Numbering makes each message differ ("Overwrite the file f3.CSV? " for the third), so a
    // record that still carried an earlier question would fail the comparison.
    const std::string question = "Overwrite the file f" + std::to_string(++asked) + ".CSV? ";
    // Armed before AskUser, because AskUser returns only once it is answered; the timer does the
    // answering from inside AskUser's nested loop.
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
    // Waiting until the shell is gone keeps the next AnswerNextQuestion from finding this same
    // question still shown.
    EXPECT_TRUE(window_test::PumpUntil([] { return !window_test::FindShownShell("Query?"); }));
  }
  EXPECT_EQ(window_test::ShellsByTitle("Query?").size(), 1u);
  EXPECT_EQ(window_test::WindowName(XtParent(first_dialog)), "Query?");
}

// The first question is asked under other_form, which then goes away with its shell; the second
// one must be built anew under form, as its grandparent shows, rather than come from the destroyed
// one.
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
  // The shell is unmapped and synced first, so the final IsShown check can pass only if AskUser
  // maps the shell again.
  XUnmapWindow(XtDisplay(shell), XtWindow(shell));
  XSync(XtDisplay(shell), False);
  // Starts true so that a timer that never ran also fails; a zero-delay timer queued before
  // AskUser sets it false only if it runs before the question shows.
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
    // The returned widget is the message box; its parent is the dialog shell, and that shell's
    // parent is form.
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

    // After OK the shell is hidden but kept, so ShellsByTitle still finds exactly that one shell.
    window_test::Press(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
    EXPECT_TRUE(window_test::PumpUntil([&] { return !window_test::IsShown(XtParent(dialog)); }));
    EXPECT_EQ(window_test::ShellsByTitle(c.title), std::vector<Widget>{XtParent(dialog)})
        << "hidden, not destroyed";
    EXPECT_EQ(XtParent(XtParent(dialog)), form);
  }
}

// Messages longer than a line of the screen (1280 pixels wide under the tests' Xvfb) show
// whole: wrapped at blanks, a long path inside, and the text otherwise as it was said.
TEST_F(DialogTest, PostDialogWrapsALongMessageToTheScreen) {
  const std::string path = "/home/observer/installations/zolk-2004-mission/data/zolk.db3";
  std::string longPath = "/archive";
  while (longPath.size() < 260) longPath += "/ELEC2004007" + std::to_string(longPath.size());
  const struct Case {
    const char *title;
    std::string message;
    // Whether the shown text must differ from the message; the short message must appear exactly
    // as given.
    bool wrapped;
  } cases[] = {
      {"Error!", "Something failed.", false},
      {"Error Encountered",
       "ions.Z2P  DB_ERROR: ERROR - the lock of the SQLite catalogue " + path +
           " is held by another process, and the 300 s a conversion may wait for catalogue "
           "locks (ORMAK_CATALOGUE_LOCK_WAIT) are spent!.\n\n",
       true},
      {"Error!", "Can't open the file " + longPath + "!", true},
      {"User Beware", "first line\n\n" + std::string(40, 'x') + " " + path + " " + path, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    Widget dialog = PostDialog(form, XmDIALOG_ERROR, c.message.c_str(), c.title);
    ASSERT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(XtParent(dialog)); }));
    const std::string shown = window_test::XmStringText(dialog, XmNmessageString);
    EXPECT_TRUE(window_test::IsWrappedFrom(shown, c.message)) << shown;
    EXPECT_EQ(shown != c.message, c.wrapped) << shown;
    EXPECT_EQ(window_test::MessageOffScreen(dialog), "");
    window_test::Press(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
  }
}

// A message of one word of a megabyte (a runaway path) is wrapped and shown, no line longer
// than the screen allows; its lines, each measured once, take time in proportion to its length
// (measured again for each line cut from it, they took time in its square).
TEST_F(DialogTest, PostDialogShowsAMessageOfAMegabyteWord) {
  // The test's bound is two thirds of the screen in pixels; a character is at least one pixel
  // wide, so a line's character count can be no larger than its width in pixels.
  const size_t widthLimit = static_cast<size_t>(WidthOfScreen(XtScreen(form)) * 2 / 3);
  // 1 << 20 is 1,048,576 'E's in a single word with no blank to break at.
  const std::string message = "Can't open " + std::string(1 << 20, 'E') + "!";
  Widget dialog = PostDialog(form, XmDIALOG_ERROR, message.c_str(), "Error!");
  ASSERT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(XtParent(dialog)); }));
  const std::string shown = window_test::XmStringText(dialog, XmNmessageString);
  EXPECT_TRUE(window_test::IsWrappedFrom(shown, message));
  std::istringstream lines(shown);
  size_t longest = 0;
  for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
  EXPECT_LE(longest, widthLimit) << "each character is a pixel wide at least";
  // An optional screenshot of the root window, taken only when the variable names a file to write.
  if (const char *shot = std::getenv("ZOLK_DIALOG_SCREENSHOT"))
    std::system((std::string("import -window root ") + shot).c_str());
  window_test::Press(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
  EXPECT_TRUE(window_test::PumpUntil([&] { return !window_test::IsShown(XtParent(dialog)); }));
}

TEST_F(DialogTest, AskUserWrapsALongQuestion) {
  const std::string question = "Overwrite the file /home/observer/work/" + std::string(150, 'E') +
                               "/ELEC20040070300E_FLUS01.CSV? ";
  auto seen = window_test::AnswerNextQuestion(Answer::Yes);
  EXPECT_EQ(AskUser(form, question.c_str()), 1);
  // Differing from the question while still IsWrappedFrom it means the long path was broken into
  // lines and nothing else changed.
  EXPECT_NE(seen->message, question);
  EXPECT_TRUE(window_test::IsWrappedFrom(seen->message, question)) << seen->message;
}

// Dismisses the dialog from a timer once it shows (from inside WaitUntilDismissed's loop).
struct Dismissal {
  Widget dialog;
  std::function<void(Widget dialog)> dismiss;
  // Records whether the dialog's shell was viewable when dismiss ran; looks counts the polls made
  // so far.
  bool shown = false;
  int looks = 0;
};
// Polls every 10 ms for up to 2000 looks and then dismisses whether the dialog is shown or not, so
// WaitUntilDismissed cannot wait forever; a dialog that never showed fails on shown instead.
void DismissWhenShown(XtPointer data, XtIntervalId *) {
  auto *dismissal = static_cast<Dismissal *>(data);
  dismissal->shown = window_test::IsShown(XtParent(dismissal->dialog));
  if (!dismissal->shown && ++dismissal->looks < 2000) {
    XtAppAddTimeOut(window_test::App(), 10, DismissWhenShown, data);
    return;
  }
  dismissal->dismiss(dismissal->dialog);
}

TEST_F(DialogTest, WaitUntilDismissedReturnsOnceTheUserDismissesTheMessage) {
  const struct Case {
    const char *how;
    std::function<void(Widget dialog)> dismiss;
  } cases[] = {
      {"OK",
       [](Widget dialog) { window_test::Press(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON)); }},
      {"closed by a window manager",
       [](Widget dialog) { window_test::CloseByWindowManager(XtParent(dialog)); }},
      {"its parent destroyed",
       [](Widget dialog) {
         // The grandparent is this case's "parent" form; it is destroyed inside a dispatch, as a
         // callback of the program would do it.
         Widget parent = XtParent(XtParent(dialog));
         window_test::RunDispatched([parent] { XtDestroyWidget(parent); });
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    // Each case gets a new parent, so the case that destroys the parent leaves form in place for
    // the later cases and for TearDown.
    Widget parent = XtVaCreateManagedWidget("parent", xmFormWidgetClass, form, nullptr);
    Dismissal dismissal{PostDialog(parent, XmDIALOG_ERROR, "Refused.", "Error!"), c.dismiss};
    // A zero-delay timer runs only once WaitUntilDismissed's loop dispatches, so the dismissal
    // happens from inside that wait.
    XtAppAddTimeOut(window_test::App(), 0, DismissWhenShown, &dismissal);
    WaitUntilDismissed(dismissal.dialog);
    EXPECT_TRUE(dismissal.shown);
    EXPECT_EQ(window_test::FindShownShell("Error!"), nullptr);
  }
}

// Counts X protocol errors instead of ending the program.
int x_errors = 0;
// Counts the error and returns 0, so a protocol error does not end the program.
int CountError(Display *, XErrorEvent *) { return ++x_errors, 0; }

TEST_F(DialogTest, WatchCursorOnAndOff) {
  // The handler is installed for this test only; the XSync before it is restored makes the server
  // report every error from the cursor calls while the counter still listens.
  XErrorHandler previous = XSetErrorHandler(CountError);
  // An unrealized widget has no window yet; setting and resetting its cursor must cause no X
  // error, and neither may setting the watch cursor twice on a shown widget.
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
