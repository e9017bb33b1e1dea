// The rules of the PDS label dialog, free of any widget: the message of a text cut to its
// field, and the ranges of the file version, release id and revision id.
#pragma once

#include <string>

// "String cut to <max> characters for <title>, not including terminator." (title: "Target
// Name", "Inst. Host Id", ...).
std::string CutMessage(const char *title, int max);

// The problem of a number typed for the file version (1 to 99), the release id (1 to 9999) or
// the revision id (0 to 9999), null when it lies in the range.
const char *FileVersionProblem(long long value);
const char *ReleaseIdProblem(long long value);
const char *RevisionIdProblem(long long value);
