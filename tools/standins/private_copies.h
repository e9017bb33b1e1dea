// Shared by the fetch stand-ins: the copies a stand-in writes under names private to its process
// before it renames them into place are removed however it ends. A termination signal removes
// them and then ends the process as that signal does; a write past the file-size limit
// (`ulimit -f`) fails with EFBIG instead of ending the process, so that the stand-in removes
// them itself and fails, as on a full disk. Only what the process made itself is entered, so
// that nothing another process put at a private name is ever removed.
#pragma once

#include <sys/types.h>

#include <string>

// Takes SIGTERM, SIGINT, SIGHUP and SIGQUIT (remove the private copies, then end as the signal
// does) and SIGXFSZ (nothing: the write that passed the limit fails). Called first in main, so
// that even the stand-in's log is written under it.
void GuardPrivateCopies();

// Adds path to the private copies a termination signal removes (at most five; the last added
// goes first, so a private directory entered before its files is removed after them): false
// when there is no room for it. Only for a name this process made, or one inside a directory
// only this process writes.
bool AddPrivateCopy(const std::string &path);

// Creates the file path exclusively, never through a link (whatever lies at the name, a link
// too, makes it fail with EEXIST), with mode (less the umask), and adds it to the private
// copies; the termination signals wait until both are done, so that none leaves the file
// behind. The open descriptor (write only), or -1 with errno set.
int CreatePrivateCopy(const std::string &path, mode_t mode);

// Makes a directory of its own from pattern (a path ending in "XXXXXX", which mkdtemp
// replaces), readable by this user only, and adds it to the private copies the same way: its
// path, or "" with errno set.
std::string CreatePrivateDirectory(const std::string &pattern);

// Waits the seconds (a fraction allowed) that the environment variable named variable gives,
// when it is set: the pause a stand-in makes part-way through writing its copies (before it
// renames them into place), as a slow archive or disk would.
void WaitAsASlowArchive(const char *variable);
