// The rules of the Data Items and Data Attributes dialogs, free of any widget: where an
// insertion goes, what the QVT input field accepts, which cut-off texts pass, and the text of an
// item's row from the names the KEBO description gives.
#pragma once

#include <string>
#include <vector>

// The Insertion menu's entries.
enum class InsertAt { After, Before, First, Last };

// The row (from 1) a new item takes in a list of rowCount rows whose selected row is
// selectedRow (0 when none): After goes below the selected row (below the last without one),
// Before takes the selected row's place (the first without one), First row 1, Last below the
// last row; every insertion into an empty list takes row 1.
int InsertionRow(InsertAt where, int rowCount, int selectedRow);

// The lowest and highest value the QVT input variable takes (-1: none; the job keeps it in 16
// bits).
enum { QVT_INPUT_MIN = -1, QVT_INPUT_MAX = 32767 };
// The problem of a QVT input field text, null when it is accepted: a character other than '-'
// and the digits ("Numeric Values Only.  Value is reset to -1."), a leading number below -1
// ("Invalid Entry.  Value is reset to -1.") or above QVT_INPUT_MAX. An accepted text counts by
// its leading number (QvtInputValue; a text without one counts 0).
const char *QvtInputProblem(const std::string &text);
int QvtInputValue(const std::string &text);

// The cut-offs read from the two fields' texts.
struct Cutoffs {
  float low = 0;
  float up = 0;
};
// The problem of the lower and upper cut-off texts, null when they pass: each must begin with a
// finite number as "%f" reads it ("Non-numeric data entry for Lower Cutoff Value is invalid.",
// the same for Upper), and the lower must be less than the upper ("Lower Cutoff must be less
// than Upper Cutoff."). On success *cutoffs holds the two numbers.
const char *CutoffProblem(const std::string &low, const std::string &up, Cutoffs *cutoffs);
// A cut-off as its field shows it ("%.2e": -3.0e38 reads "-3.00e+38").
std::string CutoffText(float cutoff);

// What a row shows in place of the names the KEBO description could not give.
extern const char kKeboErrorText[];  // "Kebo Error"

// The text of an item's row: two blanks, the name of group row group (from 1) among groups,
// then, unless the component's name is "N/A" or "N / A", a point and the name of component row
// component among the group's components. A null list stands for a failed KEBO read and shows
// "Kebo Error" (behind a point for the components); a row outside its list shows which row
// the description lacks.
std::string ItemRowText(const std::vector<std::string> *groups, int group,
                        const std::vector<std::string> *components, int component);
