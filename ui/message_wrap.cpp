// Wrapping a message to a width (see message_wrap.h).
#include "ui/message_wrap.h"

#include <algorithm>

namespace {

const char kBlanks[] = " \t";

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the character at text[at]: that of the valid UTF-8 sequence that starts there,
// else 1 (a byte of another encoding is a character of its own).
size_t CharacterLength(const std::string &text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;  // the second byte's range
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;   // no overlong form
    if (lead == 0xED) secondHigh = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;   // no overlong form
    if (lead == 0xF4) secondHigh = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 1;
  }
  if (text.size() - at < length) return 1;
  const unsigned char second = static_cast<unsigned char>(text[at + 1]);
  if (second < secondLow || second > secondHigh) return 1;
  for (size_t i = 2; i < length; ++i)
    if (!IsContinuationByte(static_cast<unsigned char>(text[at + i]))) return 1;
  return length;
}

// Fills lines of one line of the text, keeping the width of the line being filled as the sum of
// the widths of what was put on it.
class LineFiller {
 public:
  LineFiller(int maxWidth, const LineWidth &width) : maxWidth_(maxWidth), width_(width) {}

  // Puts blanks and then word on the line, or word on a new line when it does not fit after
  // them; a word that does not fit a line of its own is broken inside.
  void AddWord(const std::string &blanks, const std::string &word) {
    const int blanksWidth = blanks.empty() ? 0 : width_(blanks);
    const int wordWidth = width_(word);
    if (!lineHasWord_ || lineWidth_ + blanksWidth + wordWidth <= maxWidth_)
      Put(blanks, blanksWidth);  // leading blanks stay, whatever follows
    else
      EndLine();  // the blanks become the break
    lineHasWord_ = true;
    if (lineWidth_ + wordWidth <= maxWidth_)
      Put(word, wordWidth);
    else
      AddBrokenWord(word);
  }

  // Blanks at the end of the line, which stay on its last line unmeasured.
  void AddTrailingBlanks(const std::string &blanks) { line_ += blanks; }

  // The lines filled, each but the last ended by a line break.
  std::string Wrapped() const { return wrapped_ + line_; }

 private:
  // Puts word on lines character by character, starting a new line when the next character
  // does not fit (one character stays on an empty line whatever its width).
  void AddBrokenWord(const std::string &word) {
    for (size_t at = 0; at < word.size();) {
      const std::string character = word.substr(at, CharacterLength(word, at));
      at += character.size();
      const int characterWidth = width_(character);
      if (!line_.empty() && lineWidth_ + characterWidth > maxWidth_) EndLine();
      Put(character, characterWidth);
    }
  }

  void Put(const std::string &text, int textWidth) {
    line_ += text;
    lineWidth_ += textWidth;
  }

  void EndLine() {
    wrapped_ += line_;
    wrapped_ += '\n';
    line_.clear();
    lineWidth_ = 0;
  }

  const int maxWidth_;
  const LineWidth &width_;
  std::string wrapped_;  // the lines done, each with its break
  std::string line_;     // the line being filled
  int lineWidth_ = 0;
  bool lineHasWord_ = false;
};

// One line of the text (no break in it) wrapped.
std::string WrapLine(const std::string &text, int maxWidth, const LineWidth &width) {
  LineFiller filler(maxWidth, width);
  for (size_t at = 0; at < text.size();) {
    const size_t wordBegin = std::min(text.find_first_not_of(kBlanks, at), text.size());
    const size_t wordEnd = std::min(text.find_first_of(kBlanks, wordBegin), text.size());
    const std::string blanks = text.substr(at, wordBegin - at);
    if (wordBegin == wordEnd) {
      filler.AddTrailingBlanks(blanks);
      break;
    }
    filler.AddWord(blanks, text.substr(wordBegin, wordEnd - wordBegin));
    at = wordEnd;
  }
  return filler.Wrapped();
}

}  // namespace

std::string WrapText(const std::string &text, int maxWidth, const LineWidth &width) {
  std::string wrapped;
  for (size_t begin = 0;;) {
    const size_t end = text.find('\n', begin);
    wrapped += WrapLine(text.substr(begin, end - begin), maxWidth, width);
    if (end == std::string::npos) return wrapped;
    wrapped += '\n';
    begin = end + 1;
  }
}
