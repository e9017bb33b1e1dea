// Small text helpers: base names, last characters, white space, strtok repair, trailing
// numbers, line reading and shell words.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

// Pointer behind the last '/' of path; path itself when it has none; null for null.
const char *BasenameOf(const char *path);
char *BasenameOf(char *path);
// Pointer to the last character; null for null or an empty text.
char *strlast(char *text);
// Pointer to the first character that is not white space; null stays null.
const char *PastWhite(const char *text);
char *PastWhite(char *text);
// When the byte behind text's terminator is not NUL, replaces the terminator with a blank, so
// that a line cut by one strtok call is whole again. Returns text (null stays null).
// The byte behind the terminator is read: text must lie in a buffer that has it.
char *untok(char *text);
// Splits a trailing number off text: going back from the end over white space, digits and
// '-', and white space again, it cuts text right behind the leading part and returns the
// address one character further (the number, when one blank separated it). When text has no
// trailing number, or nothing precedes the number, text is left unchanged and the result is
// the empty text at its end: no number found. Null stays null.
char *TrimEndNumber(char *text);
// fgets that removes a trailing newline; null at end of file.
char *mfgets(char *buffer, int size, FILE *stream);
// The text printf makes of format and args, whole however long (args is used up).
std::string FormatText(const char *format, va_list args);
// The text of a shell word that stands for text exactly: text in single quotes, each single
// quote in it written as '\''. No character inside is then special to the shell.
std::string ShellQuoted(const std::string &text);
