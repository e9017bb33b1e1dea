// Wrapping a message to a width, measured here in characters (a UTF-8 sequence is one) or in
// bytes (a Latin-1 text): where the lines break, that nothing else of the text changes, and that
// the bytes measured grow with the text's length only.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
      {"a tab is a blank", 20, "abcdefghij\tklmnopqrst uv", "abcdefghij\nklmnopqrst uv"},
      {"a run of blanks and tabs becomes the break", 20, "abcdefghij \t klmnopqrst",
       "abcdefghij\nklmnopqrst"},
      {"a tab inside a line kept", 20, "a\tb\t", "a\tb\t"},
  };
  for (const Case &c : cases) EXPECT_EQ(WrapText(c.text, c.width, Characters), c.wrapped) << c.name;
}

// The bytes of a piece: the width of a Latin-1 text in a font of one cell a byte.
int Bytes(const std::string &piece) { return static_cast<int>(piece.size()); }

// The lines of text.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Bytes that do not begin a valid UTF-8 sequence (Latin-1 letters and signs, a sequence cut
// short) are characters of their own: a line of them breaks as a line of ASCII would.
TEST(WrapText, BytesThatAreNotUtf8AreCharactersOfTheirOwn) {
  const std::string degrees(401, '\xB0');
  const struct Case {
    const char *name;
    int width;
    std::string text;
    std::string wrapped;
  } cases[] = {
      {"Latin-1 signs", 150, degrees,
       degrees.substr(0, 150) + "\n" + degrees.substr(150, 150) + "\n" + degrees.substr(300)},
      {"Latin-1 words", 12, "Temp\xE9rature \xE0 0\xB0 \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0",
       "Temp\xE9rature\n\xE0 0\xB0\n\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"},
      {"a UTF-8 sequence cut short", 2, "a\xC3\xA4\xC3z", "a\n\xC3\xA4\n\xC3z"},
      {"an overlong form", 2, "\xC0\x80\xE0\x80\x80", "\xC0\x80\n\xE0\x80\n\x80"},
  };
  for (const Case &c : cases) {
    const std::string wrapped = WrapText(c.text, c.width, Bytes);
    EXPECT_EQ(wrapped, c.wrapped) << c.name;
    for (const std::string &line : Lines(wrapped))
      EXPECT_LE(Bytes(line), c.width) << c.name << ": " << line.size() << " bytes";
  }
}

// A measure that counts the bytes it is given (one unit a byte).
struct CountingMeasure {
  long long bytes = 0;
  int operator()(const std::string &piece) {
    bytes += static_cast<long long>(piece.size());
    return Bytes(piece);
  }
};

// Long messages: each byte is measured a few times at most, wherever the lines break (measuring
// the rest of a long word again for each line cut from it took time in its square).
TEST(WrapText, MeasuresEachByteAFewTimesAtMost) {
  std::string words;
  while (words.size() < (1u << 20)) words += "word\tand words ";
  const struct Case {
    const char *name;
    int width;
    std::string text;
  } cases[] = {
      {"a word of a megabyte", 80, std::string(1 << 20, 'x')},
      {"a long word on lines of one byte", 1, std::string(128 << 10, 'x')},
      {"a megabyte of words", 80, words},
      {"a megabyte of Latin-1 signs", 150, std::string(1 << 20, '\xB0')},
  };
  for (const Case &c : cases) {
    CountingMeasure counting;
    const std::string wrapped = WrapText(
        c.text, c.width, [&counting](const std::string &piece) { return counting(piece); });
    EXPECT_LE(counting.bytes, 3 * static_cast<long long>(c.text.size())) << c.name;
    size_t lines = 0;
    for (const std::string &line : Lines(wrapped)) {
      ++lines;
      ASSERT_LE(Bytes(line), c.width) << c.name;
    }
    EXPECT_GE(lines, c.text.size() / c.width) << c.name;
  }
}

}  // namespace
