// The plain interface of the "Set Time" dialog.
#include "dialogs/zolk_time_cde.h"

#include <Xm/DialogS.h>

#include "dialogs/time_dialog.h"

TimeDialog *ZolkTimeDlgCreate(Widget parent, ZolkTimeStruct *record) {
  Widget shell = XtVaCreatePopupShell("timeDialog", xmDialogShellWidgetClass, parent, XmNtitle,
                                      "Set Time", nullptr);
  auto *dialog = new TimeDialog("timeDialog");
  // The widgets are built under the new shell first; the dialog is then shown and its fields
  // loaded from record.
  dialog->create(shell);
  dialog->manage();
  dialog->Reset(record);
  return dialog;
}

void ZolkTimeDlgShow(TimeDialog *dialog, int) {
  if (dialog) dialog->manage();
}

void ZolkTimeDlgHide(TimeDialog *dialog) {
  if (dialog) dialog->unmanage();
}

void ZolkTimeDlgReset(TimeDialog *dialog, ZolkTimeStruct *record) {
  if (dialog) dialog->Reset(record);
}

void ZolkTimeDlgAddCallback(TimeDialog *dialog, XtCallbackProc proc, XtPointer clientData) {
  if (dialog) dialog->AddCallback(proc, clientData);
}

void ZolkTimeDlgDestroy(TimeDialog *dialog) {
  if (!dialog) return;
  // The shell is found through the form widget while the dialog still exists, and destroyed only
  // after the dialog is deleted; without a form widget no shell is destroyed.
  Widget form = dialog->baseWidget();
  Widget shell = form ? XtParent(form) : nullptr;
  delete dialog;
  if (shell) XtDestroyWidget(shell);
}
