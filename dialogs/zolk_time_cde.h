// The plain interface through which the main window makes, shows, reloads and ends the
// "Set Time" dialog. The handle is the dialog; every call ignores a null handle.
#pragma once
#include <X11/Intrinsic.h>

#include "blocks/zolk_time.h"

class TimeDialog;

// Makes the dialog shell "timeDialog" titled "Set Time" as a popup child of parent, builds the
// dialog "timeDialog" in it, shows it and loads record (not owned; it must outlive the dialog
// or be replaced through ZolkTimeDlgReset). Free it with ZolkTimeDlgDestroy.
TimeDialog *ZolkTimeDlgCreate(Widget parent, ZolkTimeStruct *record);
// Shows the dialog as the user left it (the fields are not reloaded); the int is not used.
void ZolkTimeDlgShow(TimeDialog *dialog, int);
// Hides the dialog without checking or storing anything, as Cancel does; the fields keep what
// the user typed for the next Show.
void ZolkTimeDlgHide(TimeDialog *dialog);
// Remembers record and loads both of its times into the fields.
void ZolkTimeDlgReset(TimeDialog *dialog, ZolkTimeStruct *record);
// Adds proc to what runs on every press of Ok, after the dialog's own check and store.
void ZolkTimeDlgAddCallback(TimeDialog *dialog, XtCallbackProc proc, XtPointer clientData);
// Deletes the dialog with its widgets and its shell.
void ZolkTimeDlgDestroy(TimeDialog *dialog);
