// Text helpers; trailing numbers are split on exact-size heap copies so that AddressSanitizer
// catches any read outside the text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/util/textutil.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

TEST(TextUtil, TrimEndNumberCases) {
  struct Case {
    const char *text;
    const char *leading;  // what the text keeps
    const char *number;   // what is returned
  };
  const Case cases[] = {
      {"Omni antenna 12", "Omni antenna", "12"},
      {"value -3\n", "value", "-3\n"},
      {"gap  7", "gap", " 7"},  // two blanks: the result starts at the second one
      {"tail 5  ", "tail", "5  "},
      {"abc1", "abc", ""},             // no blank: the number's first digit is cut
      {"no number", "no number", ""},  // no trailing number: text unchanged, no number found
      {"12", "12", ""},                // only a number: nothing precedes it
      {"  -4", "  -4", ""},
      {"", "", ""},
      {"   ", "   ", ""},
  };
  for (const Case &c : cases) {
    char *text = strdup(c.text);
    char *number = TrimEndNumber(text);
    ASSERT_NE(number, nullptr) << c.text;
    EXPECT_STREQ(text, c.leading) << c.text;
    EXPECT_STREQ(number, c.number) << c.text;
    std::free(text);
  }
  EXPECT_EQ(TrimEndNumber(nullptr), nullptr);
}

TEST(TextUtil, UntokJoinsACutLineAgain) {
  char line[] = "a b\0";
  char *first = std::strtok(line, " ");
  EXPECT_STREQ(untok(first), "a b");
  char *last = std::strtok(nullptr, " ");  // the line's last token: nothing to join
  EXPECT_STREQ(untok(last), "b");
  EXPECT_STREQ(line, "a b");
  EXPECT_EQ(untok(nullptr), nullptr);
}

TEST(TextUtil, SmallHelpers) {
  EXPECT_STREQ(BasenameOf("/a/b/c.Z2P"), "c.Z2P");
  EXPECT_STREQ(BasenameOf("plain"), "plain");
  EXPECT_STREQ(BasenameOf("dir/"), "");
  EXPECT_EQ(BasenameOf(static_cast<const char *>(nullptr)), nullptr);
  char text[] = "abc";
  EXPECT_EQ(strlast(text), text + 2);
  char empty[] = "";
  EXPECT_EQ(strlast(empty), nullptr);
  EXPECT_EQ(strlast(nullptr), nullptr);
  EXPECT_STREQ(PastWhite(" \t\n x "), "x ");
  EXPECT_STREQ(PastWhite("   "), "");
  EXPECT_EQ(PastWhite(static_cast<const char *>(nullptr)), nullptr);
}

TEST(TextUtil, MfgetsDropsTheNewline) {
  zolk::fixtures::ScratchDir dir;
  zolk::fixtures::WriteTextFile(dir / "lines", "one\ntwo");
  FILE *stream = std::fopen((dir / "lines").c_str(), "r");
  ASSERT_NE(stream, nullptr);
  char buffer[8];
  EXPECT_STREQ(mfgets(buffer, sizeof buffer, stream), "one");
  EXPECT_STREQ(mfgets(buffer, sizeof buffer, stream), "two");
  EXPECT_EQ(mfgets(buffer, sizeof buffer, stream), nullptr);
  std::fclose(stream);
}

// Each quoted text, given to the shell, comes back as one word, exactly.
TEST(TextUtil, ShellQuotedTextStaysOneWordExactly) {
  for (const std::string text :
       {"", "plain", "a b", "it's", "'", "''", "$(id) `id` $HOME \\ \"x\" ; | & > * ?", "\n\t"}) {
    std::string command = "printf %s " + ShellQuoted(text);
    FILE *shell = popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string out;
    for (int c; (c = std::fgetc(shell)) != EOF;) out += static_cast<char>(c);
    EXPECT_EQ(0, pclose(shell));
    EXPECT_EQ(text, out);
  }
}

}  // namespace
