// The PDS label dialog's rules (see label_checks.h).
#include "gui/label_checks.h"

// With "Target Name" and 20 this gives "String cut to 20 characters for Target Name, not including
// terminator."
std::string CutMessage(const char *title, int max) {
  return "String cut to " + std::to_string(max) + " characters for " + title +
         ", not including terminator.";
}

// The checks run on the full long long: 0 and below get the minimum message, 100 and above the
// maximum one; 1 and 99 pass.
const char *FileVersionProblem(long long value) {
  if (value <= 0) return "Invalid entry.  Minimum value for File Version Number is 1.";
  if (value >= 100) return "Invalid entry.  Maximum value for File Version Number is 99.";
  return nullptr;
}

const char *ReleaseIdProblem(long long value) {
  if (value <= 0) return "Invalid entry.  Minimum value for Release Id is 1.";
  if (value >= 10000) return "Invalid entry.  Maximum value for Release Id is 9999.";
  return nullptr;
}

// Unlike the release id, 0 passes here and -1 fails.
const char *RevisionIdProblem(long long value) {
  if (value < 0) return "Invalid entry.  Minimum value for Revision Id is 0.";
  if (value >= 10000) return "Invalid entry.  Maximum value for Revision Id is 9999.";
  return nullptr;
}
