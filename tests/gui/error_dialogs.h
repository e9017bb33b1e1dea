// The "Error!" dialogs the job dialogs show their refusals in, read and dismissed by the tests.
#pragma once

#include <string>
#include <vector>

namespace guitest {

// Messages of the "Error!" dialogs shown since the last call; each dialog is dismissed.
std::vector<std::string> TakeErrors();

}  // namespace guitest
