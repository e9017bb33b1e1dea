// The keyword-driven block reader and its restore callbacks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/util/parsefields.h"
#include "catalogue/util/textutil.h"

namespace {

// One field of each restored type. text is a fixed array that StringRestore truncates into, and
// owned is heap memory that StrDupRestore replaces.
struct Record {
  char flag;
  short small;
  int whole;
  float single;
  double real;
  char text[FIELD_STRING_SIZE];
  char *owned;
};

// Each row pairs a keyword with a byte offset into Record and a restore callback. IGNORED has no
// callback, so its lines are read and dropped. The first matching row wins, and the null keyword
// ends the table.
const FieldRow kTable[] = {
    {"FLAG", static_cast<int>(offsetof(Record, flag)), BooleRestore},
    {"SMALL", static_cast<int>(offsetof(Record, small)), ShortRestore},
    {"WHOLE", static_cast<int>(offsetof(Record, whole)), IntRestore},
    {"SINGLE", static_cast<int>(offsetof(Record, single)), FloatRestore},
    {"REAL", static_cast<int>(offsetof(Record, real)), DoubleRestore},
    {"TEXT", static_cast<int>(offsetof(Record, text)), StringRestore},
    {"OWNED", static_cast<int>(offsetof(Record, owned)), StrDupRestore},
    {"IGNORED", 0, nullptr},
    {"WHOLE", 0, nullptr},  // a later row of the same keyword is never reached
    {nullptr, 0, nullptr},
};

// An in-memory stream over text.
FILE *StreamOf(const std::string &text) {
  FILE *stream = tmpfile();
  std::fputs(text.c_str(), stream);
  // The rewind makes parsing start at the text's first byte rather than after the write.
  std::rewind(stream);
  return stream;
}

// Collects whatever ParseFields left unread, which shows where it stopped.
std::string Rest(FILE *stream) {
  std::string rest;
  int c;
  while ((c = std::getc(stream)) != EOF) rest += static_cast<char>(c);
  return rest;
}

// Comment and blank lines are skipped, and a keyword may be followed by a blank, ":" or a tab.
// UNKNOWN is passed over. END ends the block and consumes its own line, so only "AFTER 1" remains.
TEST(ParseFields, ReadsKnownKeywordsUntilEnd) {
  Record record{};
  FILE *stream = StreamOf(
      "# a comment\n"
      "\n"
      "FLAG 1\n"
      "SMALL: -12\n"
      "WHOLE\t70000\n"
      "UNKNOWN 5\n"
      "SINGLE 1.5\n"
      "REAL 2.25\n"
      "TEXT Omni antenna 12\n"
      "OWNED first\n"
      "OWNED second value\n"
      "IGNORED anything\n"
      "END of block\n"
      "AFTER 1\n");
  ParseFields(stream, &record, kTable);
  EXPECT_EQ(record.flag, 1);
  EXPECT_EQ(record.small, -12);
  EXPECT_EQ(record.whole, 70000);
  EXPECT_FLOAT_EQ(record.single, 1.5f);
  EXPECT_DOUBLE_EQ(record.real, 2.25);
  EXPECT_STREQ(record.text, "Omni antenna 12\n");
  EXPECT_STREQ(record.owned, "second value\n");  // the first copy was freed (ASan checks)
  EXPECT_EQ(Rest(stream), "AFTER 1\n");
  std::fclose(stream);
  std::free(record.owned);
}

// A keyword with no value restores 0, "" and an empty heap string. The input ends without END and
// parsing still stops there.
TEST(ParseFields, KeywordWithoutValueAndEndOfFile) {
  Record record{};
  record.whole = 9;
  std::strcpy(record.text, "old");
  FILE *stream = StreamOf("WHOLE\nTEXT\nOWNED");
  ParseFields(stream, &record, kTable);
  EXPECT_EQ(record.whole, 0);
  EXPECT_STREQ(record.text, "");
  EXPECT_STREQ(record.owned, "");
  std::fclose(stream);
  std::free(record.owned);
}

// With STOP as the end keyword, the second WHOLE is never read. NilTok with null arguments returns
// "END".
TEST(ParseFields, OwnEndKeywordAndNilTok) {
  Record record{};
  FILE *stream = StreamOf("WHOLE 3\nSTOP\nWHOLE 4\n");
  ParseFieldsInBlock(stream, &record, kTable, "STOP");
  EXPECT_EQ(record.whole, 3);
  std::fclose(stream);
  EXPECT_STREQ(NilTok(nullptr, nullptr, nullptr, 0), "END");
}

// 600 characters are cut to FIELD_STRING_SIZE - 1 plus the terminator, and StringRestore reports
// it on stderr.
TEST(ParseFields, OverlongTextIsCutToItsArray) {
  Record record{};
  std::string value(600, 'v');
  FILE *stream = StreamOf("TEXT " + value + "\nEND\n");
  testing::internal::CaptureStderr();
  ParseFields(stream, &record, kTable);
  std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::strlen(record.text), static_cast<size_t>(FIELD_STRING_SIZE - 1));
  EXPECT_NE(messages.find("StringRestore: value cut"), std::string::npos);
  std::fclose(stream);
}

TEST(ParseFields, OverlongLinesAreReadInPieces) {
  Record record{};
  // The first piece ends inside the padding; the second piece starts with WHOLE.
  std::string line = "IGNORED " + std::string(PARSE_FIELDS_LINE_MAX - 8, 'p') + "WHOLE 5 x\n";
  FILE *stream = StreamOf(line + "END\n");
  ParseFields(stream, &record, kTable);
  EXPECT_EQ(record.whole, 5);
  std::fclose(stream);
}

// A caller's callback that takes the rest of the line, as the data-source blocks do.
std::string restSeen;
// A null token is recorded as "(none)". A non-null one is recorded through untok, which gives the
// whole rest of the line.
const char *TakeRest(FILE *, char *token, void *, int) {
  restSeen = token ? untok(token) : "(none)";
  return nullptr;
}

// ParseFieldsInBlock calls TakeRest for all three KEY lines, and restSeen holds the last one. The
// second parse shows the leading separators are skipped and the newline is kept.
TEST(ParseFields, UntokGivesTheRestOfTheLineOnly) {
  const FieldRow table[] = {{"KEY", 0, TakeRest}, {nullptr, 0, nullptr}};
  FILE *stream = StreamOf("KEY:  long line with words\nKEY last\nKEY x");
  int dummy = 0;
  ParseFieldsInBlock(stream, &dummy, table, "END");
  EXPECT_EQ(restSeen, "x");  // the last line has no newline: nothing behind it is joined
  std::fclose(stream);

  stream = StreamOf("KEY:  long line with words\n");
  ParseFields(stream, &dummy, table);
  EXPECT_EQ(restSeen, "long line with words\n");
  std::fclose(stream);
}

}  // namespace
