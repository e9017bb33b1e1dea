// The Data Items and Data Attributes rules (see item_checks.h).
#include "gui/item_checks.h"

#include <cmath>
#include <cstdio>

#include "ui/number_entry.h"

const char kKeboErrorText[] = "Kebo Error";

// Rows count from 1, and a selectedRow of 0 or less means no selection. With 5 rows and row 3
// selected, After gives 4 and Before gives 3. With no selection, After gives 6 (like Last) and
// Before gives 1. An empty list gives 1 for every entry.
int InsertionRow(InsertAt where, int rowCount, int selectedRow) {
  if (rowCount == 0) return 1;
  switch (where) {
    case InsertAt::After:
      return (selectedRow > 0 ? selectedRow : rowCount) + 1;
    case InsertAt::Before:
      return selectedRow > 0 ? selectedRow : 1;
    case InsertAt::First:
      return 1;
    case InsertAt::Last:
      break;
  }
  return rowCount + 1;
}

const char *QvtInputProblem(const std::string &text) {
  // Only digits and '-' pass, so " 5", "+5" and "1.5" are refused. A text such as "5-3" passes
  // this test, and then LeadingNumber's value decides.
  if (text.find_first_not_of("-0123456789") != std::string::npos)
    return "Numeric Values Only.  Value is reset to -1.";
  const long long value = LeadingNumber(text.c_str());
  if (value < QVT_INPUT_MIN) return "Invalid Entry.  Value is reset to -1.";
  if (value > QVT_INPUT_MAX)
    return "Invalid Entry.  Maximum value is 32767.  Value is reset to -1.";
  return nullptr;
}

int QvtInputValue(const std::string &text) { return static_cast<int>(LeadingNumber(text.c_str())); }

namespace {

// The number a cut-off text begins with, as "%f" reads it; false when there is none or it is
// not finite (a value beyond the float range reads as infinite).
bool ReadCutoff(const std::string &text, float *value) {
  // "%f" reads the leading number and ignores the rest, so "1.5abc" reads as 1.5. isfinite rejects
  // "1e40", which overflows to infinity, and "nan".
  return std::sscanf(text.c_str(), "%f", value) == 1 && std::isfinite(*value);
}

}  // namespace

const char *CutoffProblem(const std::string &low, const std::string &up, Cutoffs *cutoffs) {
  Cutoffs read;
  if (!ReadCutoff(low, &read.low))
    return "Non-numeric data entry for Lower Cutoff Value is invalid.";
  if (!ReadCutoff(up, &read.up)) return "Non-numeric data entry for Upper Cutoff Value is invalid.";
  // Equal cutoffs such as 1 and 1 are refused. *cutoffs is written only when both values pass, so
  // a refusal leaves the caller's values as they were.
  if (!(read.low < read.up)) return "Lower Cutoff must be less than Upper Cutoff.";
  *cutoffs = read;
  return nullptr;
}

std::string CutoffText(float cutoff) {
  char text[32];
  // Three significant digits: 12345 gives "1.23e+04".
  std::snprintf(text, sizeof text, "%.2e", static_cast<double>(cutoff));
  return text;
}

namespace {

// The name at row (from 1) of names; null outside the list.
const std::string *NameAt(const std::vector<std::string> &names, int row) {
  if (row < 1 || static_cast<size_t>(row) > names.size()) return nullptr;
  return &names[static_cast<size_t>(row - 1)];
}

}  // namespace

std::string ItemRowText(const std::vector<std::string> *groups, int group,
                        const std::vector<std::string> *components, int component) {
  // Every row text starts with two spaces. With groups {"A","B"}, group 2 and components {"N/A"},
  // component 1 gives "  B", and component 3 gives "  B.Component 3 not in KEBO".
  std::string text = "  ";
  if (!groups) return text + kKeboErrorText;
  const std::string *groupName = NameAt(*groups, group);
  if (!groupName) return text + "Group " + std::to_string(group) + " not in KEBO";
  text += *groupName;
  if (!components) return text + "." + kKeboErrorText;
  const std::string *componentName = NameAt(*components, component);
  if (!componentName) return text + ".Component " + std::to_string(component) + " not in KEBO";
  if (*componentName == "N/A" || *componentName == "N / A") return text;
  return text + "." + *componentName;
}
