// The builder support the forms rely on: the String to compound-string converters, the text
// conversion through the toolkit's converters, and the exit and help callbacks.
#pragma once
#include <Xm/Xm.h>

// Registers the converters from "String" to "XmString" and to "XmStringTable" on app, without
// caching and with destructors that free the converted values. A text converts to a compound
// string in the default character set in which each newline starts a new line; a table text
// is a comma-separated list of such items. A text beginning with "::" (the builder's tagged
// syntax, which this program does not use) does not convert. Registering again is harmless.
void RegisterBxConverters(XtAppContext app);

// Converts text from "String" to targetType through the toolkit's converters for w. On success
// sets *ok to True and returns, for the targets "String", "Double" and "Float", the address of
// the converted data, and for every other target the converted value itself, read at the size
// the converter delivers (1, 2, 4 or pointer-sized: an XmString is never cut). size is the
// size the caller expects (0: any); a value of another size is a failure. On failure sets *ok
// to False and returns null. A converted XmString is freed when w is destroyed.
XtPointer CONVERT(Widget w, const char *text, const char *targetType, int size, Boolean *ok);
// The same operation as CONVERT under the builder's second name.
XtPointer BX_CONVERT(Widget w, const char *text, const char *targetType, int size, Boolean *ok);
// Sets the label text of w (a label or button) converted through CONVERT to "XmString"; a text
// that does not convert leaves the label as it is.
void SetConvertedLabel(Widget w, const char *text);

// Xt callback: ends the process with the client data (an int) as exit status.
void BxExitCB(Widget, XtPointer clientData, XtPointer);
// Xt callback: shows text (the client data, a NUL-terminated text) in a new "HelpText" window:
// a form dialog "formDialog" under w with a read-only, word-wrapped text "textWidget", a
// separator "separator" and a button "dismiss" labelled "Dismiss" that destroys the window.
void BxHelpCB(Widget w, XtPointer text, XtPointer);
