// Filling descriptors: the conversion of each type code (stored value, printed lines, state
// sign), prefixes, required and optional names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/config/config_parser.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"

using namespace zolk::fixtures;

namespace {

// Runs process_symbol on one descriptor of the given type over an 8-byte destination preset
// to 0x55 bytes; returns the printed lines.
struct Outcome {
  // Eight bytes hold the largest scalar, a double, so any write by process_symbol stays inside the
  // array.
  unsigned char bytes[8];
  // The descriptor's state after conversion. A required descriptor that stored its value reads -2;
  // the case table records which failures give 2 and which leave -2.
  int state;
  std::string messages;
};

Outcome Convert(int type, const char *value) {
  Outcome outcome{};
  // Presetting 0x55 lets Untouched tell whether any byte was written.
  std::memset(outcome.bytes, 0x55, sizeof outcome.bytes);
  // The fields are name, type code, destination, state, element count (filled by the array types)
  // and buffer size (used by CFG_STRING).
  ConfigParam param{"Name", type, outcome.bytes, CFG_REQUIRED, 0, 0};
  testing::internal::CaptureStderr();
  process_symbol(&param, value);
  outcome.messages = testing::internal::GetCapturedStderr();
  outcome.state = param.state;
  return outcome;
}

template <typename T>
T As(const Outcome &outcome) {
  // memcpy reads the bytes as T without the alignment or aliasing problems a pointer cast would
  // bring.
  T value;
  std::memcpy(&value, outcome.bytes, sizeof value);
  return value;
}

// Only the first size bytes are compared against the 0x55 preset.
bool Untouched(const Outcome &outcome, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (outcome.bytes[i] != 0x55) return false;
  return true;
}

TEST(ProcessSymbol, ScalarTypeCodes) {
  struct Case {
    int type;
    const char *value;
    bool stored;
    int64_t expected;  // for the integer types
    double real;       // for the real types
    int state;
    const char *messages;
  };
  // For char, a quoted literal and a number are both accepted, and -255 is stored wrapped to 1,
  // which is -255 mod 256, while 256 is refused. For short, the prefixes 0x and 0 read as hex (16)
  // and octal (8). 40000 is stored wrapped to 40000 - 65536 = -25536, but 65536 is refused. Text
  // glued to a number fails, yet int accepts "-70000 trailing" because words after a blank are
  // ignored. For float, 0.0 and 1e39 are refused as out of range, while double accepts 0.
  const Case cases[] = {
      {CFG_CHAR, "'x'", true, 'x', 0, -2, ""},
      {CFG_CHAR, "65", true, 65, 0, -2, ""},
      {CFG_CHAR, "-255", true, static_cast<char>(-255), 0, -2, ""},
      {CFG_CHAR, "256", false, 0, 0, 2, "parse_config: Value out of range for char in\n\tName\n"},
      {CFG_CHAR, "x", false, 0, 0, 2, "parse_config: Expected a char in\n\tName\n"},
      {CFG_SHORT, "12", true, 12, 0, -2, ""},
      {CFG_SHORT, "0x10", true, 16, 0, -2, ""},
      {CFG_SHORT, "010", true, 8, 0, -2, ""},
      {CFG_SHORT, "40000", true, 40000 - 65536, 0, -2, ""},
      {CFG_SHORT, "65536", false, 0, 0, -2,
       "parse_config: Value out of range for short in\n\tName\n"},
      {CFG_SHORT, "12abc", false, 0, 0, 2,
       "parse_config: Expected an short for\n\tName -> 12abc\n"},
      {CFG_INT, "-70000 trailing", true, -70000, 0, -2, ""},
      {CFG_INT, "", false, 0, 0, 2, "parse_config: Expected an int for\n\tName -> \n"},
      {CFG_FLOAT, "1.5", true, 0, 1.5, -2, ""},
      {CFG_FLOAT, "0.0", false, 0, 0, -2,
       "parse_config: Value out of range for float in\n\tName\n"},
      {CFG_FLOAT, "1e39", false, 0, 0, -2,
       "parse_config: Value out of range for float in\n\tName\n"},
      {CFG_FLOAT, "one", false, 0, 0, 2, "parse_config: Expected a float in\n\tName -> one\n"},
      {CFG_DOUBLE, "0", true, 0, 0.0, -2, ""},
      {CFG_DOUBLE, "-2.5e300", true, 0, -2.5e300, -2, ""},
      {CFG_DOUBLE, "2.5x", false, 0, 0, 2, "parse_config: Expected a double in\n\tName -> 2.5x\n"},
  };
  for (const Case &c : cases) {
    Outcome outcome = Convert(c.type, c.value);
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " value '" + c.value + "'");
    EXPECT_EQ(outcome.messages, c.messages);
    EXPECT_EQ(outcome.state, c.state);
    if (!c.stored) {
      EXPECT_TRUE(Untouched(outcome, 8));
      continue;
    }
    switch (c.type) {
      case CFG_CHAR:
        // A char descriptor writes exactly one byte, so the second byte must keep its preset.
        EXPECT_EQ(As<char>(outcome), static_cast<char>(c.expected));
        EXPECT_EQ(outcome.bytes[1], 0x55);
        break;
      case CFG_SHORT:
        EXPECT_EQ(As<int16_t>(outcome), c.expected);
        break;
      case CFG_INT:
        EXPECT_EQ(As<int32_t>(outcome), c.expected);
        break;
      case CFG_FLOAT:
        EXPECT_FLOAT_EQ(As<float>(outcome), static_cast<float>(c.real));
        break;
      case CFG_DOUBLE:
        EXPECT_DOUBLE_EQ(As<double>(outcome), c.real);
        break;
    }
  }
}

TEST(ProcessSymbol, TextTypeCodes) {
  // CFG_STRING copies the text between the quotes into the buffer and ignores what follows the
  // closing quote. An optional descriptor that is filled reads -1 afterwards.
  char buffer[8] = "old";
  ConfigParam fixed{"Name", CFG_STRING, buffer, CFG_OPTIONAL, 0, sizeof buffer};
  process_symbol(&fixed, "\"abc\" ignored");
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(fixed.state, -1);

  ConfigParam cut{"Name", CFG_STRING, buffer, CFG_OPTIONAL, 0, sizeof buffer};
  testing::internal::CaptureStderr();
  process_symbol(&cut, "\"much too long\"");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "parse_config: String cut to fit its buffer in\n\tName\n");
  // The 8-byte buffer holds 7 characters plus the terminator, so "much too long" is cut to "much
  // to" and the cut is reported.
  EXPECT_STREQ(buffer, "much to");

  char *owned = nullptr;
  // CFG_STRDUP takes the address of a char pointer and stores a new copy there, which the caller
  // releases with free. An escaped hash keeps its backslash.
  ConfigParam copy{"Name", CFG_STRDUP, &owned, CFG_REQUIRED, 0, 0};
  process_symbol(&copy, "\"with \\# inside\"");
  EXPECT_STREQ(owned, "with \\# inside");
  EXPECT_EQ(copy.state, -2);
  free(owned);

  struct Case {
    const char *value;
    const char *messages;
  };
  // Unquoted text fails as "Expected a string". A missing closing quote fails as "Unbalanced
  // quotes", and that message shows the text without its opening quote.
  const Case failures[] = {
      {"abc", "parse_config: Expected a string for\n\tName -> abc\n"},
      {"\"abc", "parse_config: Unbalanced quotes for\n\tName -> abc\n"},
  };
  for (const Case &c : failures) {
    Outcome outcome = Convert(CFG_STRDUP, c.value);
    EXPECT_EQ(outcome.messages, c.messages);
    EXPECT_EQ(outcome.state, 2);
    EXPECT_TRUE(Untouched(outcome, 8));
  }
  // Codes 12 and 0 are outside the known type codes, and each gives the same one-line report.
  EXPECT_EQ(Convert(12, "1").messages, "parse_config: Unknown type expected in Name\n");
  EXPECT_EQ(Convert(0, "1").messages, "parse_config: Unknown type expected in Name\n");
}

// Runs process_symbol for an array type; returns the printed lines.
std::string ConvertArray(ConfigParam &param, const char *value) {
  testing::internal::CaptureStderr();
  process_symbol(&param, value);
  return testing::internal::GetCapturedStderr();
}

TEST(ProcessSymbol, ArrayTypeCodes) {
  // An array descriptor starts with a null destination; process_symbol allocates the array, sets
  // count, and the test frees it. Out-of-range shorts are reported with their index, kept in place
  // as 0, and still counted, so count is 4.
  ConfigParam shorts{"S", CFG_SHORT_ARRAY, nullptr, CFG_REQUIRED, 0, 0};
  EXPECT_EQ(ConvertArray(shorts, "1 70000 -3 80000"),
            "parse_config: Value(s) out of range for a short:\n\tS[1] -> 70000\n\tS[3] -> 80000\n");
  ASSERT_EQ(shorts.count, 4);
  int16_t *s = static_cast<int16_t *>(shorts.destination);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[2], -3);
  EXPECT_EQ(shorts.state, -2);
  free(s);

  ConfigParam ints{"I", CFG_INT_ARRAY, nullptr, CFG_REQUIRED, 0, 0};
  // A word that is not a number ends the list at index 2: "x" and the 7 after it are not stored,
  // and count is 2. The double blank between 5 and 0x10 is accepted.
  EXPECT_EQ(ConvertArray(ints, "5  0x10 x 7"),
            "parse_config: Expected an int value for\n\tI[2] -> x\n");
  ASSERT_EQ(ints.count, 2);
  EXPECT_EQ(static_cast<int32_t *>(ints.destination)[1], 16);
  free(ints.destination);

  ConfigParam floats{"F", CFG_FLOAT_ARRAY, nullptr, CFG_REQUIRED, 0, 0};
  // Both 0 and 1e40 are refused for float and dropped rather than zeroed, each reported as a bare
  // F line. That leaves 1.5, 2.5 and 3, so index 2 holds 3.
  EXPECT_EQ(ConvertArray(floats, "1.5 0 2.5 1e40 3"),
            "parse_config: Value out of range for float in\n\tF\n\tF\n");
  ASSERT_EQ(floats.count, 3);
  EXPECT_FLOAT_EQ(static_cast<float *>(floats.destination)[2], 3.0f);
  free(floats.destination);

  ConfigParam doubles{"D", CFG_DOUBLE_ARRAY, nullptr, CFG_REQUIRED, 0, 0};
  // For doubles, 0 is refused and dropped, and "zz" stops the list while being reported with its
  // index, leaving only 1e300.
  EXPECT_EQ(ConvertArray(doubles, "1e300 0 zz"),
            "parse_config: Value out of range for double in\n\tD\nparse_config: Expected a float "
            "value for\n\tD[2] -> zz\n");
  ASSERT_EQ(doubles.count, 1);
  EXPECT_DOUBLE_EQ(static_cast<double *>(doubles.destination)[0], 1e300);
  free(doubles.destination);

  // When no element converts, nothing is allocated and the state becomes 2.
  ConfigParam none{"N", CFG_INT_ARRAY, nullptr, CFG_REQUIRED, 0, 0};
  ConvertArray(none, "x");
  EXPECT_EQ(none.destination, nullptr);
  EXPECT_EQ(none.state, 2);
}

TEST(ProcessSymbol, StringListCodes) {
  struct Case {
    const char *value;
    std::vector<std::string> elements;
    const char *messages;
  };
  // Quoted elements may be separated by blanks, a tab or nothing at all, and "" gives an empty
  // element. After an unbalanced quote the earlier elements are kept. An unquoted word is reported
  // with the rest of the line and skipped, and reading resumes at the next quote.
  const Case cases[] = {
      {"\"a\" \"b c\"", {"a", "b c"}, ""},
      {"\"a\"\t\"\"", {"a", ""}, ""},
      {"\"one \\# two\"", {"one \\# two"}, ""},
      {"\"a\" \"b", {"a"}, "parse_config: Unbalanced quotes for\n\tL[1] -> b\n"},
      {"\"a\" bad \"c\"", {"a", "c"}, "parse_config: Expected a string for\n\tL[1] -> bad \"c\"\n"},
      {"\"a\"\"b\"", {"a", "b"}, ""},
  };
  for (const Case &c : cases) {
    ConfigParam param{"L", CFG_STRING_ARRAY, nullptr, CFG_REQUIRED, 0, 0};
    EXPECT_EQ(ConvertArray(param, c.value), c.messages) << c.value;
    std::vector<std::string> elements;
    char **texts = static_cast<char **>(param.destination);
    for (int i = 0; i < param.count; ++i) elements.push_back(texts[i]);
    EXPECT_EQ(elements, c.elements) << c.value;
    // free_config_strings releases both the elements and the array.
    free_config_strings(texts, param.count);
  }
}

TEST(ParseConfig, PrefixesRequiredAndOptionalNames) {
  ScratchDir dir;
  // The file holds P.A twice and an unprefixed A, so the prefix and the occurrence order decide
  // which value each descriptor gets.
  WriteTextFile(dir / "t.cfg", "P.A 1\nP.B 2\nA 3\nP.A 4\n");
  ConfigSymbolTable *table = open_config((dir / "t.cfg").c_str(), 0);
  ASSERT_NE(table, nullptr);
  int a = 0, b = 0, missingOptional = 9, missingRequired = 9;
  ConfigParam params[] = {
      {"A", CFG_INT, &a, CFG_REQUIRED, 0, 0},
      {"Gone", CFG_INT, &missingRequired, CFG_REQUIRED, 0, 0},
      {"B", CFG_INT, &b, CFG_OPTIONAL, 0, 0},
      {"Absent", CFG_INT, &missingOptional, CFG_OPTIONAL, 0, 0},
      {"Other", CFG_INT, &missingRequired, CFG_REQUIRED, 0, 0},
      {nullptr, 0, nullptr, 0, 0, 0},
  };
  testing::internal::CaptureStderr();
  // With prefix "P." each name is looked up as prefix plus name. A missing required name makes the
  // result -1, and all such names are listed together with their prefix. A missing optional name
  // leaves its destination at 9 without a report.
  EXPECT_EQ(parse_config(table, "P.", params), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "parse_config: undefined symbol(s)\n\tP.Gone\n\tP.Other\n");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(missingOptional, 9);
  EXPECT_EQ(params[0].state, -2);
  EXPECT_EQ(params[2].state, -1);

  // Filled descriptors are skipped; a refilled one gets the next occurrence of its name.
  b = 0;
  // Setting the state back to CFG_REQUIRED makes A eligible again, and it takes the second P.A, 4.
  // B already reads -1 and is skipped, so b stays 0.
  params[0].state = CFG_REQUIRED;
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse_config(table, "P.", params), -1);  // Gone and Other are still missing
  // The repeated report is captured only to keep it off the output.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 0);

  int unprefixed = 0;
  // With a null prefix the bare name A is looked up and finds 3. A descriptor in state
  // CFG_LOOKED_UP is still filled and keeps that state, and with nothing missing the result is 0.
  ConfigParam plain[] = {{"A", CFG_INT, &unprefixed, CFG_LOOKED_UP, 0, 0},
                         {nullptr, 0, nullptr, 0, 0, 0}};
  EXPECT_EQ(parse_config(table, nullptr, plain), 0);
  EXPECT_EQ(unprefixed, 3);
  EXPECT_EQ(plain[0].state, CFG_LOOKED_UP);
  close_config(table);
}

}  // namespace
