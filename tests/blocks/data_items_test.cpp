// Data items: their keyword lines, as saved, restored and checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blocks/data_items.h"
#include "tests/blocks/block_text.h"

namespace {

using blocktest::Restored;
using blocktest::Saved;

// FIRST and SECOND read into items 0 and 1. DataArraySave stops at the continue row, so HIDDEN's
// item 2 is never written (see ArraySaveStopsAtContinueAndSkipsUnsetItems). The all-null row ends
// the table.
const FieldRow kTable[] = {
    {"FIRST", 0, DataRestore},  {"SECOND", 1, DataRestore}, {kFieldTableContinue, 0, nullptr},
    {"HIDDEN", 2, DataRestore}, {nullptr, 0, nullptr},
};

// Sets the text through DataSetText, the same setter the library uses, so saved lines show what
// that setter keeps.
Data Item(int32_t value, const char *text) {
  Data item;
  item.value = value;
  DataSetText(&item, text);
  return item;
}

// The indent 3 is the three leading spaces in each expected line; KEY is written as the keyword.
std::string SavedItem(const Data &item) {
  return Saved([&](FILE *stream) { DataSave(&item, stream, 3, "KEY"); });
}

// An empty text is saved as the word nostring, and a trailing newline is not written. Value -1
// with a text is still a set item and is saved. Value -1 with an empty text is unset and writes no
// line.
TEST(DataItems, SaveWritesKeywordTextAndValue) {
  struct Case {
    Data item;
    const char *line;
  } cases[] = {
      {Item(2, "My Mission"), "   KEY My Mission 2\n"},
      {Item(0, ""), "   KEY nostring 0\n"},
      {Item(7, "ends in a newline\n"), "   KEY ends in a newline 7\n"},
      {Item(-1, "-1"), "   KEY -1 -1\n"},  // a set item with value -1 (a real-time start)
      {Item(-1, ""), ""},                  // unset: nothing
  };
  for (const Case &c : cases) EXPECT_EQ(SavedItem(c.item), c.line) << c.line;
}

// The value is the last number on the line and the text is everything before it, so "Mission 2 5"
// reads as text "Mission 2" with value 5. The word nostring reads back as an empty text.
TEST(DataItems, RestoreTakesTheLastNumberAndTheTextBeforeIt) {
  struct Case {
    const char *line;
    int32_t value;
    const char *text;
  } cases[] = {
      {"FIRST My Mission 2\n", 2, "My Mission"},
      {"FIRST Mission 2 5\n", 5, "Mission 2"},
      {"FIRST nostring 0\n", 0, ""},
      {"FIRST 2004123 10 20 30 37230\n", 37230, "2004123 10 20 30"},
      {"FIRST -1 -1\n", -1, "-1"},
      {"FIRST no number\n", 9, "kept"},  // not an item line: the item keeps its values
      {"FIRST\n", 9, "kept"},
  };
  // Each case starts from (9, "kept"), so a line that is not an item line shows up as unchanged
  // values.
  for (const Case &c : cases) {
    Data items[2] = {Item(9, "kept"), Item(9, "kept")};
    // The END line stops ParseFields after the one line under test.
    Restored(std::string(c.line) + "END\n",
             [&](FILE *stream) { ParseFields(stream, items, kTable); });
    EXPECT_EQ(items[0].value, c.value) << c.line;
    EXPECT_STREQ(items[0].text, c.text) << c.line;
  }
}

// A 150-character text is cut to DATA_TEXT_MAX characters, while the value after it is still read.
TEST(DataItems, RestoredTextsAreCutToTheirField) {
  const std::string name(150, 'x');
  Data items[2];
  // Starts both items from the array's initial state, not from Item.
  DataArrayInit(items, 2);
  Restored("SECOND " + name + " 4\nEND\n",
           [&](FILE *stream) { ParseFields(stream, items, kTable); });
  EXPECT_EQ(std::string(items[1].text), name.substr(0, DATA_TEXT_MAX));
  EXPECT_EQ(items[1].value, 4);
}

// Item 0 is unset and is skipped. Item 1 is written at indent 0, so with no leading spaces. Item 2
// lies past the continue row and is never written, so the whole save is one line.
TEST(DataItems, ArraySaveStopsAtContinueAndSkipsUnsetItems) {
  Data items[3] = {Item(-1, ""), Item(3, "b"), Item(5, "hidden")};
  EXPECT_EQ(Saved([&](FILE *stream) { DataArraySave(items, kTable, stream, 0); }), "SECOND b 3\n");
  // An unset item is not written, so a restore leaves the item it had.
  Data restored[3] = {Item(8, "before"), Item(0, ""), Item(0, "")};
  Restored(Saved([&](FILE *stream) { DataArraySave(items, kTable, stream, 0); }) + "END\n",
           [&](FILE *stream) { ParseFields(stream, restored, kTable); });
  EXPECT_EQ(restored[0].value, 8);
  EXPECT_STREQ(restored[0].text, "before");
  EXPECT_STREQ(restored[1].text, "b");
}

// DataParseRest reads what follows the keyword. It reports a problem for a line with no text or no
// value, a colon or tab in the text, a value that is not a plain integer or does not fit, and
// "nostring -1": that line would read back as an unset item, and an unset item is not saved. "-1
// -1" is a set item and passes.
TEST(DataItems, ParseRestSaysWhatWouldNotReadAsWritten) {
  struct Case {
    const char *rest;
    bool problem;
  } cases[] = {
      {"Name 2", false},     {"nostring 0", false}, {"Name", true},     {"5", true},
      {"A:B 2", true},       {"A\tB 2", true},      {"Name 1-2", true}, {"Name 99999999999", true},
      {"nostring -1", true}, {"-1 -1", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DataParseRest(c.rest).problem != nullptr, c.problem) << c.rest;
  // Spaces around the text and the value are dropped; the two spaces inside the text are kept.
  const DataLine line = DataParseRest("  A  B  12 ");
  EXPECT_STREQ(line.text, "A  B");
  EXPECT_EQ(line.value, 12);
}

// Texts that save and restore unchanged give a null problem, including the empty text and one
// trailing newline. A colon, tab, inner newline, leading or trailing space, or carriage return
// gives a problem.
TEST(DataItems, TextProblemNamesTextsThatWouldComeBackChanged) {
  for (const char *text : {"SPACE", "Mission 2", "", "with newline\n", "-1"})
    EXPECT_EQ(DataTextProblem(text), nullptr) << text;
  for (const char *text : {"A:B", "tab\there", "two\nlines", " leading", "trailing ", "cr\r"})
    EXPECT_NE(DataTextProblem(text), nullptr) << text;
}

}  // namespace
