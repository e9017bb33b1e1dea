// Steps the main window tests take on its dialogs: reading and dismissing a message dialog, and
// choosing a list entry by its text.
#pragma once

#include <Xm/Xm.h>

#include <string>

namespace guitest {

// The message of the shown dialog titled title (waits for it; empty when none shows), which is
// then dismissed.
std::string TakeMessage(const char *title);

// Selects item in list when the list shows it.
void SelectIfListed(Widget list, const std::string &item);

}  // namespace guitest
