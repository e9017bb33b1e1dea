// The numeric field's rules without widgets: which edits pass and what they insert, how a
// typed text is read, the limits and when the arrows repeat.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ui/number_entry.h"

namespace {

// Each case gives FilterNumberEdit a range from start to cursor and the inserted bytes. The
// expectations show that an insertion passes when it holds a digit, and is then cut down to its
// digits. An empty insertion passes only when start is below the cursor.
TEST(NumberEdit, KeepsDigitsAndRefusesWhatHasNone) {
  struct Case {
    const char *what;
    long start, cursor;
    std::string inserted;
    bool allowed;
    std::string kept;
  };
  const Case cases[] = {
      {"digit typed at the cursor", 2, 2, "7", true, "7"},
      {"letter typed at the cursor", 2, 2, "a", false, ""},
      {"paste mixing letters and digits", 1, 1, "1a2", true, "12"},
      {"paste of letters only", 0, 0, "x-y", false, ""},
      {"minus sign typed", 0, 0, "-", false, ""},
      {"letter replacing a selection before the cursor", 0, 4, "a", false, ""},
      {"digits replacing a selection before the cursor", 0, 4, "5b9", true, "59"},
      {"Backspace: deletion before the cursor", 1, 2, "", true, ""},
      {"Delete: deletion at the cursor", 2, 2, "", false, ""},
      {"deletion after the cursor", 3, 2, "", false, ""},
      {"eight-bit bytes are no digits", 0, 0,
       "\xc3\xa9"
       "4",
       true, "4"},
  };
  // The inserted text is copied into a mutable string because the filter may rewrite its bytes and
  // length in place; kept is compared only for edits that pass.
  for (const Case &c : cases) {
    std::string text = c.inserted;
    int length = static_cast<int>(text.size());
    const bool allowed = FilterNumberEdit(c.start, c.cursor, text.data(), &length);
    EXPECT_EQ(allowed, c.allowed) << c.what;
    if (c.allowed) {
      EXPECT_EQ(std::string(text.data(), length), c.kept) << c.what;
    }
  }
}

// A deletion can arrive with no text at all: from 3 to 4 it passes, and from 4 to 4 it is refused.
TEST(NumberEdit, DeletionWithoutText) {
  int length = 0;
  EXPECT_TRUE(FilterNumberEdit(3, 4, nullptr, &length));
  EXPECT_FALSE(FilterNumberEdit(4, 4, nullptr, &length));
}

// LeadingNumber skips leading blanks and takes an optional minus and the digits after it. It
// answers 0 when there are no digits or the pointer is null, and it clamps to the long long range
// instead of overflowing.
TEST(NumberText, LeadingNumberIsClampedNeverOverflows) {
  struct Case {
    const char *text;
    long long expected;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"42", 42},
      {"75", 75},
      {"12ab", 12},
      {"-5", -5},
      {"  7", 7},
      {"2147483648", 2147483648LL},
      {"99999999999999999999999999", LLONG_MAX},
      {"-99999999999999999999999999", LLONG_MIN},
  };
  for (const Case &c : cases) EXPECT_EQ(LeadingNumber(c.text), c.expected) << c.text;
  EXPECT_EQ(LeadingNumber(nullptr), 0);
}

// Both limits are inclusive. Values past the int range fall outside the widest int limits, and
// INT_MIN is one below the lower one.
TEST(NumberText, Limits) {
  EXPECT_TRUE(WithinLimits(0, 0, 59));
  EXPECT_TRUE(WithinLimits(59, 0, 59));
  EXPECT_FALSE(WithinLimits(75, 0, 59));
  EXPECT_FALSE(WithinLimits(-1, 0, 59));
  EXPECT_FALSE(WithinLimits(2147483648LL, -2147483647, 2147483647));
  EXPECT_FALSE(WithinLimits(LLONG_MAX, -2147483647, 2147483647));
  EXPECT_FALSE(WithinLimits(-2147483648LL, -2147483647, 2147483647));
}

// RepeatDelay gets the kind of step, the limits 0 and 59 and the value. A delay of 0 means no
// repeat, as at either limit and for a Lone step.
TEST(NumberArrows, RepeatOnlyForMousePressesAndInsideTheLimits) {
  struct Case {
    NumericStep kind;
    int value;
    int delay;
  };
  const Case cases[] = {
      {NumericStep::FirstOfPress, 56, 100}, {NumericStep::Repeat, 57, 200},
      {NumericStep::Repeat, 59, 0},         {NumericStep::FirstOfPress, 59, 0},
      {NumericStep::FirstOfPress, 0, 0},    {NumericStep::Lone, 30, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(RepeatDelay(c.kind, 0, c.value, 59), c.delay) << "value " << c.value;
  }
}

}  // namespace
