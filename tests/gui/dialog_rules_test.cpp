// The rules of the item and label dialogs as plain functions: insertion rows, the QVT input
// field, cut-off texts, row texts, and the label dialog's cut messages and number ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/item_checks.h"
#include "gui/label_checks.h"

namespace {

// From the cases: an empty list always gives 1. After gives the row below the selection, or rows +
// 1 with none. Before gives the selected row, or 1 with none. First gives 1, and Last gives rows +
// 1. E.g. After with 3 rows and row 2 selected gives 3.
TEST(ItemRules, InsertionRowsByEntryRowCountAndSelection) {
  const struct Case {
    InsertAt where;
    int rows, selected, expected;
  } cases[] = {
      {InsertAt::After, 0, 0, 1}, {InsertAt::Before, 0, 0, 1}, {InsertAt::First, 0, 0, 1},
      {InsertAt::Last, 0, 0, 1},  {InsertAt::After, 3, 0, 4},  {InsertAt::After, 3, 2, 3},
      {InsertAt::After, 3, 3, 4}, {InsertAt::Before, 3, 0, 1}, {InsertAt::Before, 3, 2, 2},
      {InsertAt::First, 3, 2, 1}, {InsertAt::Last, 3, 0, 4},   {InsertAt::Last, 3, 1, 4},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(InsertionRow(c.where, c.rows, c.selected), c.expected)
        << static_cast<int>(c.where) << " " << c.rows << " " << c.selected;
  }
}

// Accepted texts include "" (value 0), "5-3" (value 5, only the leading number counts) and "--4"
// (value 0). "-2" and huge negatives are invalid, values above 32767 are too large, and letters, a
// leading space or '+' are not numeric.
TEST(ItemRules, QvtInputTakesMinusOneAndWholeNumbersUpToSixteenBits) {
  const char *kNumeric = "Numeric Values Only.  Value is reset to -1.";
  const char *kInvalid = "Invalid Entry.  Value is reset to -1.";
  const char *kTooLarge = "Invalid Entry.  Maximum value is 32767.  Value is reset to -1.";
  const struct Case {
    const char *text, *problem;
    int value;
  } cases[] = {
      {"-1", nullptr, -1},       {"0", nullptr, 0},
      {"32767", nullptr, 32767}, {"", nullptr, 0},
      {"5-3", nullptr, 5},       {"--4", nullptr, 0},
      {"-2", kInvalid, 0},       {"-99999999999999999999", kInvalid, 0},
      {"32768", kTooLarge, 0},   {"99999999999999999999", kTooLarge, 0},
      {"7a", kNumeric, 0},       {" 7", kNumeric, 0},
      {"+7", kNumeric, 0},
  };
  for (const Case &c : cases) {
    const char *problem = QvtInputProblem(c.text);
    EXPECT_STREQ(problem, c.problem) << c.text;
    // The value is only checked for texts with no problem.
    if (!problem) {
      EXPECT_EQ(QvtInputValue(c.text), c.value) << c.text;
    }
  }
}

// nan, inf and values beyond a float are refused. Lower is checked before upper, order is strict,
// and a leading space is taken, unlike in the QVT field.
TEST(ItemRules, CutoffsMustBeFiniteNumbersInOrder) {
  const char *kLower = "Non-numeric data entry for Lower Cutoff Value is invalid.";
  const char *kUpper = "Non-numeric data entry for Upper Cutoff Value is invalid.";
  const char *kOrder = "Lower Cutoff must be less than Upper Cutoff.";
  const struct Case {
    const char *low, *up, *problem;
    float lowValue, upValue;
  } cases[] = {
      {"", "1", kLower, 0, 0},
      {"abc", "1", kLower, 0, 0},
      {"nan", "1", kLower, 0, 0},
      {"-1e39", "1", kLower, 0, 0},
      {"1", "", kUpper, 0, 0},
      {"1", "inf", kUpper, 0, 0},
      {"1", "1", kOrder, 0, 0},
      {"2", "-2", kOrder, 0, 0},
      {"-3.00e+38", "3.00e+38", nullptr, -3.0e38f, 3.0e38f},
      {"12abc", " 13", nullptr, 12.0f, 13.0f},  // the leading number counts
  };
  for (const Case &c : cases) {
    Cutoffs cutoffs;
    EXPECT_STREQ(CutoffProblem(c.low, c.up, &cutoffs), c.problem) << c.low << " / " << c.up;
    if (c.problem) continue;
    EXPECT_EQ(cutoffs.low, c.lowValue);
    EXPECT_EQ(cutoffs.up, c.upValue);
  }
  // Two decimals in exponent form: 0.125 gives "1.25e-01".
  EXPECT_EQ(CutoffText(-3.0e38f), "-3.00e+38");
  EXPECT_EQ(CutoffText(3.0e38f), "3.00e+38");
  EXPECT_EQ(CutoffText(0.125f), "1.25e-01");
}

// Rows start with two spaces. "N/A" and "N / A" components are dropped while "n/a" is kept, so the
// match is case-sensitive. The group's range is checked before the component list, so group 3 with
// no components still names the group.
TEST(ItemRules, RowTextsNameGroupAndComponentOrWhatIsMissing) {
  const std::vector<std::string> groups = {"Ions", "Electrons"};
  const std::vector<std::string> components = {"H+", "N/A", "N / A", "n/a"};
  const struct Case {
    const std::vector<std::string> *groups;
    int group;
    const std::vector<std::string> *components;
    int component;
    const char *text;
  } cases[] = {
      {&groups, 1, &components, 1, "  Ions.H+"},
      {&groups, 2, &components, 2, "  Electrons"},
      {&groups, 2, &components, 3, "  Electrons"},
      {&groups, 1, &components, 4, "  Ions.n/a"},
      {nullptr, 1, &components, 1, "  Kebo Error"},
      {&groups, 1, nullptr, 1, "  Ions.Kebo Error"},
      {&groups, 3, nullptr, 1, "  Group 3 not in KEBO"},
      {&groups, 0, nullptr, 1, "  Group 0 not in KEBO"},
      {&groups, 1, &components, 5, "  Ions.Component 5 not in KEBO"},
      {&groups, 1, &components, -1, "  Ions.Component -1 not in KEBO"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ItemRowText(c.groups, c.group, c.components, c.component), c.text) << c.text;
}

TEST(LabelRules, NumberRangesAtTheirBounds) {
  using Check = const char *(*)(long long);
  const char *kVersionMin = "Invalid entry.  Minimum value for File Version Number is 1.";
  const char *kVersionMax = "Invalid entry.  Maximum value for File Version Number is 99.";
  const char *kReleaseMin = "Invalid entry.  Minimum value for Release Id is 1.";
  const char *kReleaseMax = "Invalid entry.  Maximum value for Release Id is 9999.";
  const char *kRevisionMin = "Invalid entry.  Minimum value for Revision Id is 0.";
  const char *kRevisionMax = "Invalid entry.  Maximum value for Revision Id is 9999.";
  // The checks take long long so that values far beyond an int, such as 1 << 40, are still
  // checked. Bounds are inclusive: version 1 to 99, release 1 to 9999, revision 0 to 9999.
  const struct Case {
    Check check;
    long long value;
    const char *problem;
  } cases[] = {
      {FileVersionProblem, 0, kVersionMin},     {FileVersionProblem, 1, nullptr},
      {FileVersionProblem, 99, nullptr},        {FileVersionProblem, 100, kVersionMax},
      {FileVersionProblem, -7, kVersionMin},    {ReleaseIdProblem, 0, kReleaseMin},
      {ReleaseIdProblem, 1, nullptr},           {ReleaseIdProblem, 9999, nullptr},
      {ReleaseIdProblem, 10000, kReleaseMax},   {RevisionIdProblem, -1, kRevisionMin},
      {RevisionIdProblem, 0, nullptr},          {RevisionIdProblem, 9999, nullptr},
      {RevisionIdProblem, 10000, kRevisionMax}, {RevisionIdProblem, 1LL << 40, kRevisionMax},
  };
  for (const Case &c : cases) EXPECT_STREQ(c.check(c.value), c.problem) << c.value;
}

// The message names the field and the width it was cut to.
TEST(LabelRules, CutMessagesNameTheFieldAndItsWidth) {
  EXPECT_EQ(CutMessage("Target Name", 30),
            "String cut to 30 characters for Target Name, not including terminator.");
  EXPECT_EQ(CutMessage("Inst. Host Id", 6),
            "String cut to 6 characters for Inst. Host Id, not including terminator.");
}

}  // namespace
