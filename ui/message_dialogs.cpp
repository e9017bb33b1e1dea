// PostDialog, AskUser with its nested event loop, and the busy cursor.
#include "ui/message_dialogs.h"

#include <X11/cursorfont.h>
#include <Xm/MessageB.h>

#include <map>
#include <string>

#include "ui/message_wrap.h"
#include "ui/widget_helpers.h"

namespace {

// The answer cell of AskUser.
enum { kNoAnswerYet = 0, kAnswerYes = 1, kAnswerNo = 2 };
int answer = kNoAnswerYet;

// The question dialog, made on the first question; null again once it is destroyed.
Widget question_dialog = nullptr;

// The watch cursor and the display it was made for.
Cursor watch_cursor = None;
Display *watch_cursor_display = nullptr;

// Sets a compound-string resource from a text (localized, freed afterwards).
void SetXmStringResource(Widget w, const char *resource, const char *text) {
  XmString value = XmStringCreateLocalized(const_cast<char *>(text));
  XtVaSetValues(w, resource, value, nullptr);
  XmStringFree(value);
}

// The bytes of the longest UTF-8 character.
const size_t kLongestCharacter = 4;

// A message line may be at most two thirds of the screen's width wide, which leaves room for the
// dialog's symbol and margins.
int MessageWidthLimit(Widget w) { return WidthOfScreen(XtScreen(w)) * 2 / 3; }

// The width in pixels of text in font.
int PixelWidth(XmRenderTable font, const std::string &text) {
  XmString shown = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
  const int pixels = XmStringWidth(font, shown);
  XmStringFree(shown);
  return pixels;
}

// Sets the message of box (a message box) to text wrapped to its screen, measured with the
// font of the box's message label. A long message (a path in it) was one line, wider than the
// screen, whose end could not be read. The widths of single characters, which a long word is
// broken by, are measured once each.
void SetMessage(Widget box, const char *text) {
  XmRenderTable font = nullptr;
  XtVaGetValues(XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL), XmNrenderTable, &font, nullptr);
  std::map<std::string, int> characterWidths;
  const LineWidth width = [font, &characterWidths](const std::string &piece) {
    if (piece.size() > kLongestCharacter) return PixelWidth(font, piece);
    const auto known = characterWidths.find(piece);
    if (known != characterWidths.end()) return known->second;
    return characterWidths[piece] = PixelWidth(font, piece);
  };
  const std::string wrapped = WrapText(text, MessageWidthLimit(box), width);
  SetXmStringResource(box, XmNmessageString, wrapped.c_str());
}

// Dispatches every event that is already pending.
void DispatchPending(XtAppContext app) {
  while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
}

// The callback of the question's buttons and of its shell's popdown. OK stores Yes and Cancel
// stores No, whatever the cell held; the popdown (the call data is then no Motif callback
// structure) stores No only while no answer was given, so closing the window answers No and
// the popdown that follows either button keeps its answer.
void response(Widget w, XtPointer answerCell, XtPointer call) {
  int *cell = static_cast<int *>(answerCell);
  if (XtIsShell(w)) {
    if (*cell == kNoAnswerYet) *cell = kAnswerNo;
    return;
  }
  const int reason = static_cast<XmAnyCallbackStruct *>(call)->reason;
  if (reason == XmCR_OK) *cell = kAnswerYes;
  if (reason == XmCR_CANCEL) *cell = kAnswerNo;
}

// Destroy callback of the question dialog: the next question makes a new one.
void ForgetQuestionDialog(Widget, XtPointer, XtPointer) { question_dialog = nullptr; }

Widget CreateQuestionDialog(Widget parent) {
  Widget dialog = XmCreateQuestionDialog(parent, const_cast<char *>("dialog"), nullptr, 0);
  XtVaSetValues(dialog, XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL, nullptr);
  SetXmStringResource(dialog, XmNdialogTitle, "Query?");
  SetXmStringResource(dialog, XmNokLabelString, "Yes");
  SetXmStringResource(dialog, XmNcancelLabelString, "No");
  XtSetSensitive(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON), False);
  XtAddCallback(dialog, XmNokCallback, response, &answer);
  XtAddCallback(dialog, XmNcancelCallback, response, &answer);
  XtAddCallback(XtParent(dialog), XtNpopdownCallback, response, &answer);
  XtAddCallback(dialog, XtNdestroyCallback, ForgetQuestionDialog, nullptr);
  return dialog;
}

// Sets the flag at its address (a popdown or destroy callback's client data).
void SetFlag(Widget, XtPointer flag, XtPointer) { *static_cast<bool *>(flag) = true; }

// Makes the window's changes visible at once.
void UpdateDisplay(Widget w) {
  XmUpdateDisplay(w);
  XFlush(XtDisplay(w));
}

}  // namespace

Widget PostDialog(Widget parent, int dialogType, const char *message, const char *title) {
  Widget dialog = XmCreateMessageDialog(parent, const_cast<char *>("dialog"), nullptr, 0);
  SetXmStringResource(dialog, XmNdialogTitle, title);
  XtVaSetValues(dialog, XmNdialogType, dialogType, nullptr);
  SetMessage(dialog, message);
  XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
  XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
  XtManageChild(dialog);
  return dialog;
}

void WaitUntilDismissed(Widget dialog) {
  Widget shell = XtParent(dialog);
  bool dismissed = false;
  bool destroyed = false;
  XtAddCallback(shell, XtNpopdownCallback, SetFlag, &dismissed);
  XtAddCallback(shell, XtNdestroyCallback, SetFlag, &destroyed);
  XtAppContext app = XtWidgetToApplicationContext(dialog);
  while (!dismissed && !destroyed) XtAppProcessEvent(app, XtIMAll);
  if (destroyed) return;
  XtRemoveCallback(shell, XtNpopdownCallback, SetFlag, &dismissed);
  XtRemoveCallback(shell, XtNdestroyCallback, SetFlag, &destroyed);
}

int AskUser(Widget w, const char *question) {
  XtAppContext app = XtWidgetToApplicationContext(w);
  Widget shell = XmeShellOf(w);
  DispatchPending(app);
  if (shell && XtWindow(shell)) XMapWindow(XtDisplay(shell), XtWindow(shell));

  answer = kNoAnswerYet;
  if (!question_dialog) question_dialog = CreateQuestionDialog(w);
  SetMessage(question_dialog, question);
  XtManageChild(question_dialog);
  XtPopup(XtParent(question_dialog), XtGrabNone);

  while (answer == kNoAnswerYet || XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
  return answer == kAnswerYes ? 1 : 0;
}

void SetWatchCursor(Widget w) {
  Display *display = XtDisplay(w);
  if (watch_cursor == None || watch_cursor_display != display) {
    watch_cursor = XCreateFontCursor(display, XC_watch);
    watch_cursor_display = display;
  }
  if (!XtWindow(w)) return;
  XDefineCursor(display, XtWindow(w), watch_cursor);
  UpdateDisplay(w);
}

void ResetCursor(Widget w) {
  if (!XtWindow(w)) return;
  XUndefineCursor(XtDisplay(w), XtWindow(w));
  UpdateDisplay(w);
}
