// Line breaks for the message dialogs: a message wrapped so that none of its lines is wider than
// a limit, each line measured by the caller (in pixels of a dialog's font, or in characters).
#pragma once

#include <functional>
#include <string>

// The width of one line of text (no line break in it), in the caller's unit.
using LineWidth = std::function<int(const std::string &line)>;

// text with line breaks added where a line would measure more than maxWidth by width. A line
// breaks at the last run of blanks after which the next word no longer fits: that run becomes
// the break. A word that does not fit a line of its own (a long path) starts a new line and is
// broken inside, after as many characters as fit (one at least, never inside a UTF-8 sequence).
// The text's own line breaks, its words, their order and every other blank stay as they are.
std::string WrapText(const std::string &text, int maxWidth, const LineWidth &width);
