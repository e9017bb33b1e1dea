// Reading and dismissing the dialogs' "Error!" prompts (see error_dialogs.h).
#include "tests/gui/error_dialogs.h"

#include <Xm/Xm.h>

#include "tests/support/window_harness.h"

namespace guitest {

// Each shell titled "Error!" is read only while its "dialog" child is managed, so a dialog that an
// earlier call unmanaged is not reported twice.
std::vector<std::string> TakeErrors() {
  std::vector<std::string> messages;
  for (Widget errorShell : window_test::ShellsByTitle("Error!")) {
    Widget box = window_test::FindWidget(errorShell, "dialog");
    if (!box || !XtIsManaged(box)) continue;
    messages.push_back(window_test::XmStringText(box, XmNmessageString));
    XtUnmanageChild(box);
  }
  // Pumping lets the unmanage requests take effect before the messages are returned.
  window_test::Pump();
  return messages;
}

}  // namespace guitest
