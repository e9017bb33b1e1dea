// ItemsDialogOwner: what the Data Items dialog needs of the window that owns it (the main
// window): the job whose items, flags and label values it edits, and the button that opens the
// PDS label dialog, which the dialog enables once the job has items.
#pragma once
#include <X11/Intrinsic.h>

class ZOLKtoPDSdata;

class ItemsDialogOwner {
 public:
  virtual ~ItemsDialogOwner() = default;
  // The job (never null while the dialog exists).
  virtual ZOLKtoPDSdata *getDataPtrs() = 0;
  // The "file_att_button" (PDS File Attributes) of the owner's form.
  virtual Widget getFileAttButton() = 0;
};
