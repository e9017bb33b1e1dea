// The message dialog and the modal Yes/No question through which the forms and the engine talk
// to the user, and the busy cursor shown during long work.
#pragma once
#include <Xm/Xm.h>

// Creates a message dialog named "dialog" under parent, titled title, of the Motif dialog type
// dialogType (XmDIALOG_ERROR 1, XmDIALOG_INFORMATION 2, XmDIALOG_MESSAGE 3) showing message
// with one OK button, shows it (not modal) and returns it. OK hides it; it stays a hidden
// child of parent until parent is destroyed. The message is wrapped (WrapText) so that no line
// is wider than two thirds of the screen in the dialog's font.
Widget PostDialog(Widget parent, int dialogType, const char *message, const char *title);
// Runs the event loop until dialog, a dialog of PostDialog that shows, is dismissed: its OK
// pressed, its window closed by a window manager, or its shell destroyed.
void WaitUntilDismissed(Widget dialog);

// Asks question in the modal question dialog titled "Query?" with the buttons "Yes" and "No"
// and waits for the answer in a nested event loop; 1 for Yes, 0 for No or when the dialog is
// closed otherwise. Dispatches pending events and maps the shell of w first. The dialog is
// made under w on the first question and reused by later ones (only its message changes)
// until it is destroyed with its parent; the next question then makes a new one. Questions
// must not be nested. The question is wrapped as PostDialog wraps a message.
int AskUser(Widget w, const char *question);

// Shows the watch cursor on the window of w (when it has one) and updates the display at once.
void SetWatchCursor(Widget w);
// Takes the window's own cursor off again (back to its parent's) and updates the display.
void ResetCursor(Widget w);
