// The help path: the directories searched, in order, for the file that a help URL names.
// Built once per process from ORMAK_HOME, LIBHELPPATH and a default list; entry 0 is the
// place of a current directory that the caller may set.
#pragma once

#include <optional>
#include <string>

// The readable file that url names (after a leading "file:", see get_file): a name beginning
// with "/" or "." as it stands or with ".gz" added; any other name in the first help path
// directory that holds it, plain or with ".gz" added, tried in that order per directory.
// None when no such file is readable or url is null. Builds the help path when needed.
std::optional<std::string> path_get_helppath(const char *url);

// Puts directory, with "/" added when it lacks one, into entry 0 of the help path (searched
// first from then on), building the path first when needed; a null directory changes nothing.
void path_add_current(const char *directory);

// The help path: directory texts ending in "/", ended by a null entry; entry 0 is null until
// path_add_current sets it. Null before the path is built. Valid until path_add_current.
const char *const *path_the_helppath();

// Builds the help path once: entry 0, then with ORMAK_HOME set "$ORMAK_HOME/html/" and
// "$ORMAK_HOME/html//pics/", then every non-empty item of "$LIBHELPPATH:" (when set) followed by
// "/usr/local/help:../help:help:../images:images:.", each with "/" added when it lacks one.
void path_init_helppath();
