// Shared by the fetch stand-ins: the copies a stand-in writes under names private to its process
// before it renames them into place are removed however it ends. A termination signal removes
// them and then ends the process as that signal does; a write past the file-size limit
// (`ulimit -f`) fails with EFBIG instead of ending the process, so that the stand-in removes
// them itself and fails, as on a full disk.
#pragma once

#include <string>

// Takes SIGTERM, SIGINT, SIGHUP and SIGQUIT (remove the private copies, then end as the signal
// does) and SIGXFSZ (nothing: the write that passed the limit fails). Called first in main, so
// that even the stand-in's log is written under it.
void GuardPrivateCopies();

// Adds path to the private copies a termination signal removes (at most four): false when there
// is no room for it.
bool AddPrivateCopy(const std::string &path);
