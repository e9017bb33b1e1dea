// What the tests of the Data Items dialog and of the main window check of its rows.
#pragma once

#include "engine/job.h"
#include "gui/dsrc_form.h"

namespace guitest {

// Whether there is one row companion of dialog per item and both count 1, 2, ... in list order.
inline bool RowsNumbered(const DataItemList &items, const Dsrc_form &dialog) {
  if (dialog.getGuiList().size() != items.size()) return false;
  long row = 1;
  for (const auto &item : items)
    if (item->getRow() != row++) return false;
  row = 1;
  for (const auto &gui : dialog.getGuiList())
    if (gui->getRow() != row++) return false;
  return true;
}

}  // namespace guitest
