// Reading name/value files: lines, continuations, comments, malformed lines, duplicate names,
// bucket choice and the input kinds (file, missing file, preprocessor without a shell).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogue/config/config_parser.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"

using namespace zolk::fixtures;

namespace {

// Fixture for the parser tests: each test writes its text into a scratch directory, and every
// table opened through Open is recorded in tables_, so TearDown closes it even when an assertion
// ends the test early.
class ConfigParserTest : public testing::Test {
 protected:
  // Reads text as a configuration file; keeps what was printed on stderr in messages_.
  ConfigSymbolTable *Open(const std::string &text) {
    // The same path is rewritten on each call, so a test that calls Open in a loop reads the
    // newest text each time, while earlier tables stay open until TearDown.
    WriteTextFile(dir_ / "test.cfg", text);
    // Capture starts before open_config so the parser's report lines land in messages_. The second
    // argument 0 reads the file directly, without the preprocessor that the last test selects with
    // 1.
    testing::internal::CaptureStderr();
    ConfigSymbolTable *table = open_config((dir_ / "test.cfg").c_str(), 0);
    messages_ = testing::internal::GetCapturedStderr();
    // The table is recorded before returning so that it is closed even if the caller's ASSERT on
    // it fails right after.
    tables_.push_back(table);
    return table;
  }
  void TearDown() override {
    for (ConfigSymbolTable *table : tables_) close_config(table);
  }

  ScratchDir dir_;
  std::string messages_;
  std::vector<ConfigSymbolTable *> tables_;
};

// A blank line and a whole-line comment give no symbol. The name ends at the first blank, and the
// value runs from the next non-blank to the last non-blank before a comment.
TEST_F(ConfigParserTest, NamesValuesCommentsAndWhiteSpace) {
  ConfigSymbolTable *table = Open(
      "# whole-line comment\n"
      "\n"
      "   Indented   \"value one\"   # trailing comment\n"
      "Plain 12\t\r\n"
      "Dotted.Name.VALUE \"a\" \"b\"\n");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(messages_, "");
  // The quotes and inner spacing stay in the value: `   Indented   "value one"   # trailing
  // comment` yields `"value one"`, with the indentation and the comment gone.
  EXPECT_STREQ(get_symbol(table, "Indented"), "\"value one\"");
  // The trailing tab and carriage return are stripped as white space, leaving 12.
  EXPECT_STREQ(get_symbol(table, "Plain"), "12");
  // Dots are ordinary name characters, and two quoted strings stay one value with their separating
  // space.
  EXPECT_STREQ(get_symbol(table, "Dotted.Name.VALUE"), "\"a\" \"b\"");
  EXPECT_EQ(get_symbol(table, "Missing"), nullptr);
}

// A name with no value is reported, with its line quoted after "---->", and is not stored. Reading
// goes on with the next line, so Good is still found.
TEST_F(ConfigParserTest, MalformedLinesAreReportedAndSkipped) {
  ConfigSymbolTable *table = Open(
      "ITEMS\n"
      "ITEMS    # only a comment\n"
      "Good 1\n");
  ASSERT_NE(table, nullptr);
  // The two messages differ by what follows the name. A name that ends the line gives
  // "Non-whitespace terminating name field"; a name followed by blanks and only a comment gives
  // "No parameter value field found".
  EXPECT_EQ(messages_,
            "open_config.pc_get_tokens: Non-whitespace terminating name field\n---->ITEMS\n"
            "open_config.pc_get_tokens: No parameter value field found\n---->ITEMS    # only a "
            "comment\n");
  EXPECT_EQ(get_symbol(table, "ITEMS"), nullptr);
  EXPECT_STREQ(get_symbol(table, "Good"), "1");
}

TEST_F(ConfigParserTest, ContinuationLinesAreJoined) {
  ConfigSymbolTable *table = Open(
      "Strings \"a\" \\\n \"b\" \\\r\n\"c\"\n"
      "Kept a\\b\n"
      "Last \"no newline\"");
  ASSERT_NE(table, nullptr);
  // A trailing backslash joins the next line; the backslash and the line break (LF or CRLF) vanish
  // but surrounding blanks stay. The blank before the first backslash plus the leading blank of
  // the next line give two spaces before "b". The third line has no leading blank, so only one
  // space comes before "c".
  EXPECT_STREQ(get_symbol(table, "Strings"), "\"a\"  \"b\" \"c\"");
  // A backslash that is not at the end of a line stays in the value as written.
  EXPECT_STREQ(get_symbol(table, "Kept"), "a\\b");
  // A last line without a newline is still read.
  EXPECT_STREQ(get_symbol(table, "Last"), "\"no newline\"");
}

// A backslash keeps the character after it, so only a backslash that is not itself escaped
// continues the line.
TEST_F(ConfigParserTest, AnEscapedBackslashAtTheEndOfALineEndsIt) {
  struct Case {
    const char *text;
    // A null b means B must not exist, because its line was joined into A.
    const char *a;  // the value of A; B follows on the next line unless joined into A
    const char *b;
  };
  // Traced in file text: `"x\\` then a newline pairs the two backslashes, so the line ends and B
  // is its own symbol. `x\\\` then a newline leaves the pair plus one backslash that eats the
  // newline, giving A the value `x\\B 1`. Four backslashes make two pairs, so the line ends. A
  // lone backslash at the end of the input has nothing to join and is kept.
  const Case cases[] = {
      {"A \"x\\\\\nB 1\n", "\"x\\\\", "1"},
      {"A \"x\\\\\r\nB 1\n", "\"x\\\\", "1"},
      {"A x\\\\\\\nB 1\n", "x\\\\B 1", nullptr},
      {"A x\\\\\\\\\nB 1\n", "x\\\\\\\\", "1"},
      {"A x\\", "x\\", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ConfigSymbolTable *table = Open(c.text);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(messages_, "");
    EXPECT_STREQ(get_symbol(table, "A"), c.a);
    EXPECT_STREQ(get_symbol(table, "B"), c.b);
  }
}

// In `"one \# two"` the hash is escaped, so it stays in the value together with its backslash. In
// `x\\#` the two backslashes pair up, so the hash starts a comment and the value is `x\\`.
TEST_F(ConfigParserTest, EscapedHashStaysInTheValueWithItsBackslash) {
  ConfigSymbolTable *table = Open(
      "Text \"one \\# two\" # comment\n"
      "Slashes x\\\\# comment after an escaped backslash\n");
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(get_symbol(table, "Text"), "\"one \\# two\"");
  EXPECT_STREQ(get_symbol(table, "Slashes"), "x\\\\");
}

// Each get_symbol call for a name returns that name's next occurrence, skipping other names
// between them. After the last occurrence it returns null, and refresh_config rewinds so the first
// occurrence comes back.
TEST_F(ConfigParserTest, DuplicateNamesAreFetchedInFileOrder) {
  ConfigSymbolTable *table = Open("Dup 1\nOther x\nDup 2\n");
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(get_symbol(table, "Dup"), "1");
  EXPECT_STREQ(get_symbol(table, "Dup"), "2");
  EXPECT_EQ(get_symbol(table, "Dup"), nullptr);
  refresh_config(table);
  EXPECT_STREQ(get_symbol(table, "Dup"), "1");
}

TEST_F(ConfigParserTest, NamesWithHighBytesAreSafe) {
  // A byte above 127 is no letter: the line is reported. Looking such a name up must not
  // reach outside the bucket table (AddressSanitizer checks).
  ConfigSymbolTable *table = Open("\xE9t\xE9 summer\nGood 1\n");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(
      messages_,
      "open_config.pc_get_tokens: Non-whitespace terminating name field\n---->\xE9t\xE9 summer\n");
  // Neither name can be stored after the report, and looking one up must still return null. Bytes
  // 0xE9 and 0xFF index the bucket table as unsigned values, just as 'N' does in the bucket-growth
  // test.
  EXPECT_EQ(get_symbol(table, "\xE9t\xE9"), nullptr);
  EXPECT_EQ(get_symbol(table, "\xFF"), nullptr);
  EXPECT_STREQ(get_symbol(table, "Good"), "1");
}

TEST_F(ConfigParserTest, LongLinesHaveNoLimit) {
  // A single 5000-character value checks that a whole long line comes back unchanged.
  std::string value(5000, 'v');
  ConfigSymbolTable *table = Open("Long " + value + "\n");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::string(get_symbol(table, "Long")), value);
}

TEST_F(ConfigParserTest, ManySymbolsInOneBucketGrow) {
  std::string text;
  // Thirty-five names all starting with N (N0 to N34) land in the one bucket indexed by 'N'. That
  // bucket must hold all 35, and the last one added must still be found.
  for (int i = 0; i < 35; ++i) text += "N" + std::to_string(i) + " " + std::to_string(i) + "\n";
  ConfigSymbolTable *table = Open(text);
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(get_symbol(table, "N34"), "34");
  EXPECT_EQ(table->buckets[static_cast<unsigned char>('N')].count, 35);
}

TEST_F(ConfigParserTest, MissingFileReportsTheSystemError) {
  testing::internal::CaptureStderr();
  // open_config is called directly rather than through Open, which would create the file first.
  // The report chains the calling functions and ends with the system's text for a missing file.
  EXPECT_EQ(open_config((dir_ / "absent.cfg").c_str(), 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "open_config.pc_open_input.fopen: No such file or directory\n");
}

TEST_F(ConfigParserTest, PreprocessorRunsWithoutAShell) {
  // A file name full of shell syntax reaches the preprocessor as one argument.
  std::string name = "a b;touch INJECTED;$(touch INJECTED2).cfg";
  WriteTextFile(dir_ / name, "Name value\n");
  // PC_PP names the preprocessor command and PC_PPOPTS its options; cat passes the file through
  // unchanged, and "--" ends cat's options before the file name.
  ScopedEnv command("PC_PP", "cat");
  ScopedEnv options("PC_PPOPTS", "--");
  std::filesystem::path cwd = std::filesystem::current_path();
  // The working directory moves into the scratch directory, so that a shell running the embedded
  // touch commands would create the files where the checks below look. It is restored before the
  // ASSERT, so a failure does not leave the process there.
  std::filesystem::current_path(dir_.path());
  ConfigSymbolTable *table = open_config((dir_ / name).c_str(), 1);
  std::filesystem::current_path(cwd);
  ASSERT_NE(table, nullptr);
  // The table is pushed by hand because Open, which records tables, is not used here.
  tables_.push_back(table);
  EXPECT_STREQ(get_symbol(table, "Name"), "value");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "INJECTED"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "INJECTED2"));
}

}  // namespace
