// Line breaks for the message dialogs: a message wrapped so that none of its lines is wider than
// a limit, its pieces measured by the caller (in pixels of a dialog's font, or in characters).
#pragma once

#include <functional>
#include <string>

// The width of a piece of text (no line break in it), in the caller's unit. The width of a line
// is taken to be the sum of its pieces' widths, as with a font that does not kern.
using LineWidth = std::function<int(const std::string &piece)>;

// text with line breaks added where a line would measure more than maxWidth by width. A line
// breaks at the last run of blanks (spaces or tabs) after which the next word no longer fits:
// that run becomes the break. A word that does not fit a line of its own (a long path) starts a
// new line and is broken inside, after as many characters as fit (one at least). A character is
// a valid UTF-8 sequence, or any other byte on its own (a Latin-1 text). Each word, run of
// blanks and character of a broken word is measured once, so the time taken grows with the
// text's length. The text's own line breaks, its words, their order and every other blank stay
// as they are.
std::string WrapText(const std::string &text, int maxWidth, const LineWidth &width);
