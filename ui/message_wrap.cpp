// Wrapping a message to a width (see message_wrap.h).
#include "ui/message_wrap.h"

namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the longest start of line, ending at a character boundary, that measures at
// most maxWidth; the first character's length when not even that fits. line as a whole must
// measure more than maxWidth.
size_t FittingLength(const std::string &line, int maxWidth, const LineWidth &width) {
  size_t fits = 0;               // a start of this length fits (none trivially)
  size_t tooLong = line.size();  // a start of this length does not
  while (tooLong - fits > 1) {
    const size_t middle = fits + (tooLong - fits) / 2;
    if (width(line.substr(0, middle)) <= maxWidth)
      fits = middle;
    else
      tooLong = middle;
  }
  while (fits > 0 && IsUtf8Continuation(line[fits])) --fits;
  if (fits > 0) return fits;
  size_t first = 1;
  while (first < line.size() && IsUtf8Continuation(line[first])) ++first;
  return first;
}

// One line of the text (no break in it) wrapped.
std::string WrapLine(const std::string &text, int maxWidth, const LineWidth &width) {
  std::string wrapped;  // the lines done, each with its break
  std::string line;     // the line being filled
  bool lineHasWord = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t wordBegin = text.find_first_not_of(' ', at);
    if (wordBegin == std::string::npos) wordBegin = text.size();
    size_t wordEnd = text.find(' ', wordBegin);
    if (wordEnd == std::string::npos) wordEnd = text.size();
    const std::string blanks = text.substr(at, wordBegin - at);
    const std::string word = text.substr(wordBegin, wordEnd - wordBegin);
    at = wordEnd;
    if (word.empty()) {  // blanks at the end stay on the last line
      line += blanks;
      break;
    }
    if (!lineHasWord || width(line + blanks + word) <= maxWidth) {
      line += blanks + word;
    } else {
      wrapped += line + '\n';
      line = word;
    }
    lineHasWord = true;
    // Only a line of one word can be too wide here: it is broken inside that word.
    while (width(line) > maxWidth) {
      const size_t piece = FittingLength(line, maxWidth, width);
      if (piece >= line.size()) break;
      wrapped += line.substr(0, piece) + '\n';
      line.erase(0, piece);
    }
  }
  return wrapped + line;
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
