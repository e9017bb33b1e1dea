// Wrapping a message to a width, measured here in characters (a UTF-8 sequence is one): where
// the lines break, and that nothing else of the text changes.
#include <gtest/gtest.h>

#include <string>

#include "ui/message_wrap.h"

namespace {

// The characters of line (the bytes that begin a UTF-8 sequence).
int Characters(const std::string &line) {
  int count = 0;
  for (char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(WrapText, BreaksWhereALineWouldBeTooWideAndChangesNothingElse) {
  const struct Case {
    const char *name;
    int width;
    const char *text;
    const char *wrapped;
  } cases[] = {
      {"empty", 20, "", ""},
      {"short", 20, "Something failed.", "Something failed."},
      {"exactly the width", 20, "abcdefghij klmnopqrs", "abcdefghij klmnopqrs"},
      {"at the last blank that fits", 20,
       "The user has not selected the data source.  No action is taken.",
       "The user has not\nselected the data\nsource.  No action\nis taken."},
      {"a run of blanks becomes the break", 20, "abcdefghij  klmnopqrst", "abcdefghij\nklmnopqrst"},
      {"own line breaks kept", 20, "orbit12.Z2P  short.\n\n", "orbit12.Z2P  short.\n\n"},
      {"each own line wrapped", 20, "first line\nsecond line that is longer than twenty\n\n",
       "first line\nsecond line that is\nlonger than twenty\n\n"},
      {"a long path on lines of its own", 20, "Can't open /very/long/path/to/a/job/file.Z2P now",
       "Can't open\n/very/long/path/to/a\n/job/file.Z2P now"},
      {"a long word first", 5, "abcdefghijkl mn", "abcde\nfghij\nkl mn"},
      {"leading blanks kept", 20, "  indented", "  indented"},
      {"trailing blank kept", 20, "Overwrite the file x.CSV? ", "Overwrite the file\nx.CSV? "},
      {"no break inside a character", 5, "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
       "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\n\xC3\xA4"},
      {"narrower than a character", 0, "ab cd", "a\nb\nc\nd"},
  };
  for (const Case &c : cases) EXPECT_EQ(WrapText(c.text, c.width, Characters), c.wrapped) << c.name;
}

}  // namespace
