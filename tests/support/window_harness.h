// In-process harness for the window tests: a test program builds the real Motif widgets on the
// X server named by $DISPLAY (its own Xvfb, started by scripts/xvfb.sh run), drives them the
// way a user would and reads back what they show. The pointer is kept off the test's windows.
//
// How a window test goes:
//   Widget shell = window_test::MakeTopLevelShell();       // "topLevelShell" under the app
//   auto *form = new SomeForm("someForm", shell);           // the real component
//   window_test::ShowShell(shell);                          // realized and mapped
//   window_test::Press(window_test::FindWidget(shell, "someForm.okButton"));
//   EXPECT_EQ(window_test::FieldText(window_test::FindWidget(shell, "*textfield")), "12");
//   auto question = window_test::AnswerNextQuestion(window_test::Answer::Yes);
//   ...code that calls AskUser...                           // answered from a timer
//   EXPECT_EQ(question->message, "Overwrite the file x.CSV? ");
//   delete form; XtDestroyWidget(shell);
//
// Widgets are found by their names (XtNameToWidget paths: "a.b", "*b"); dialogs whose names
// are not unique ("dialog") are found by their title. Waiting is done only with PumpUntil,
// whose time bound is generous and never part of what a test asserts. Presses, selections,
// typing and answers run inside Xt's event dispatch (RunDispatched), as a user's input does, so
// a dialog that destroys itself from its own button is destroyed as in the program. Every
// function runs on the test's thread, like the toolkit.
#pragma once
#include <Xm/Xm.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window_test {

// The display, the application context and the application shell (name "ZOLKtoPDS", class
// "ORMAK"), opened from $DISPLAY on the first call (which parks the pointer in the screen's
// bottom-right corner) and kept for the rest of the process. Ends the program with a message
// when no display can be opened.
XtAppContext App();
Display *TheDisplay();
Widget AppShell();

// A new popup shell named "topLevelShell" (a TopLevelShell) under the application shell with
// the title title; not shown yet. Destroy it with XtDestroyWidget.
Widget MakeTopLevelShell(const char *title = "ZOLKtoPDS");
// Pops shell up (realizing it) and waits until its window is viewable; false when it does not
// become viewable.
bool ShowShell(Widget shell);
// Whether the window of w exists and is viewable.
bool IsShown(Widget w);

// Makes a round trip to the server and dispatches every event that is then pending (timers
// that are due included).
void Pump();
// Dispatches events (blocking between them) until condition() holds or timeoutMs of wall-clock
// time have passed; returns whether it held. The bound only stops a broken test from hanging.
bool PumpUntil(const std::function<bool()> &condition, int timeoutMs = 20000);

// The widget at path below root (XtNameToWidget: "a.b.c", "*c"); null when there is none.
Widget FindWidget(Widget root, const char *path);
// Every shell of the application (popup shells at any depth included) whose XmNtitle is title.
std::vector<Widget> ShellsByTitle(const char *title);
// The first of them whose window is viewable; null when none is shown.
Widget FindShownShell(const char *title);
// The WM_NAME property of the shell's window as the X server holds it; empty without one.
std::string WindowName(Widget shell);

// Runs work the way the program runs its callbacks: inside Xt's dispatch of an event, here a
// client message sent through the X server to the application shell and dispatched after the
// X events queued before it (timers do not run meanwhile). A widget that work destroys is
// destroyed when that dispatch ends, as after a real click, not while Xt still walks its
// callback lists. Every helper below that runs callbacks or actions drives through it.
void RunDispatched(const std::function<void()> &work);

// Runs the callback list named list of w with a Motif callback structure {reason, a
// synthesized X event of eventType on w's window, click count 1} as call data. Works for push
// buttons and arrow buttons (their call data share that layout).
void CallCallbacks(Widget w, const char *list, int reason, int eventType);
// Presses a push button: its activate callbacks with reason XmCR_ACTIVATE after a button
// release.
void Press(Widget button);
// Chooses entry (a button of the option menu's pulldown) as a user does: the entry becomes the
// option menu's history, then the entry's activate callbacks run.
void ChooseOption(Widget optionMenu, Widget entry);
// Selects the item at position (from 1) of a list and runs its selection callback.
void SelectListItem(Widget list, int position);
// Replaces the whole text of a text field or text (through the widget's verify callbacks,
// which see no event).
void SetText(Widget text, const char *value);
// Types characters into a text field or text as key presses: each one runs the widget's
// "self-insert" action with a synthesized key event, so verify callbacks see a user's edit.
void TypeKeys(Widget text, const char *characters);
// Runs the action (e.g. "delete-previous-character") of a text field or text with a key event
// of the named key symbol (e.g. "BackSpace").
void PressKey(Widget text, const char *keysym, const char *action);
// Asks the shell to close the way a window manager does (WM_DELETE_WINDOW) and pumps.
void CloseByWindowManager(Widget shell);
// Asks the top-level window window of any client on the display to close the way a window
// manager does (a WM_DELETE_WINDOW client message), and flushes.
void SendWindowClose(Window window);
// The same through display, a connection of the caller's own (a process that leaves the
// harness's connection to another).
void SendWindowClose(Display *display, Window window);

// How AnswerNextQuestion answers.
enum class Answer {
  Yes,                 // presses "Yes"
  No,                  // presses "No"
  Popdown,             // pops the question's shell down (XtPopdown)
  WindowManagerClose,  // closes the question's window as a window manager does
};
// What the answered question showed.
struct Question {
  bool seen = false;  // the question was found and answered
  Widget dialog = nullptr;
  std::string title, message, yes, no;
  bool helpSensitive = true;
};
// Arms a timer that waits (from inside AskUser's nested loop) for the next question dialog
// titled "Query?" to be shown, records what it shows and answers it. The record is filled
// when the answer is given. A question that does not show within 20 s ends the program.
std::shared_ptr<Question> AnswerNextQuestion(Answer answer);

// While it lives, answers No to every question dialog "Query?" that shows and counts them, so
// that a question asked where none belongs fails the test instead of waiting for ever.
class QuestionWatch {
 public:
  QuestionWatch();
  ~QuestionWatch();
  QuestionWatch(const QuestionWatch &) = delete;
  QuestionWatch &operator=(const QuestionWatch &) = delete;
  // The questions answered so far, their messages in order.
  const std::vector<std::string> &asked() const { return asked_; }

 private:
  static void Look(XtPointer self, XtIntervalId *);
  void Arm();
  XtIntervalId timer_ = 0;
  std::vector<std::string> asked_;
};

// The text of a text field or text.
std::string FieldText(Widget text);
// A compound-string resource of w (e.g. XmNlabelString, XmNmessageString) as text; lines are
// joined with newlines.
std::string XmStringText(Widget w, const char *resource);
// The label of a label or button.
std::string LabelText(Widget w);
// The items of a list, in order.
std::vector<std::string> ListItems(Widget list);
// Whether w and its ancestors are sensitive.
bool IsSensitive(Widget w);

// Whether shown is text as a message dialog wraps it: the same but for line breaks, each of
// which stands for a run of blanks of text or lies inside a word of it.
bool IsWrappedFrom(const std::string &shown, const std::string &text);
// What of the message of box (a message box that shows) lies off its screen: its shell beyond
// an edge of the screen, the message label beyond the shell, or a line of the message (measured
// with the label's font) wider than the label; "" when the whole message can be read.
std::string MessageOffScreen(Widget box);

}  // namespace window_test
