// The main window tests' steps on its dialogs (see window_steps.h).
#include "tests/gui/window_steps.h"

#include <Xm/MessageB.h>

#include <algorithm>
#include <vector>

#include "tests/support/window_harness.h"

namespace guitest {

std::string TakeMessage(const char *title) {
  Widget dialogShell = nullptr;
  // The lambda both tests and stores the shell it finds, so after the pump dialogShell holds that
  // shell, or stays null when the wait ends with none shown.
  window_test::PumpUntil([&] { return (dialogShell = window_test::FindShownShell(title)); });
  if (!dialogShell) return "";
  Widget box = window_test::FindWidget(dialogShell, "dialog");
  const std::string message = window_test::XmStringText(box, XmNmessageString);
  // Unmanaging the message box takes the dialog down; the pump then waits until its shell is no
  // longer shown, so a later TakeMessage with the same title does not find this dialog again.
  XtUnmanageChild(box);
  window_test::PumpUntil([&] { return !window_test::IsShown(dialogShell); });
  return message;
}

void SelectIfListed(Widget list, const std::string &item) {
  const std::vector<std::string> items = window_test::ListItems(list);
  const auto found = std::find(items.begin(), items.end(), item);
  // Only the first matching entry is selected. The list position passed is one above the vector
  // index, as Motif list positions count from 1; the third item (index 2) is passed as 3.
  if (found != items.end())
    window_test::SelectListItem(list, static_cast<int>(found - items.begin()) + 1);
}

}  // namespace guitest
