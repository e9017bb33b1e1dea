// Reader of job and answer files: the line-by-line grammar of their keyword lines and blocks,
// with the first problem reported as a message naming the file and the line. The job and its
// records read their parts through it; nothing is stored until a whole file has read well.
#pragma once

#include <cstdio>
#include <string>

#include "blocks/data_items.h"

class JobFileReader {
 public:
  // Reads stream; fileName names the file in messages.
  JobFileReader(FILE *stream, std::string fileName);

  // The first problem met, as "<file>, line <n>: <what>"; empty while there is none.
  const std::string &problem() const { return problem_; }
  // Records what as the problem at the current line unless one is recorded; answers false.
  bool Fail(const std::string &what);

  // A line holding keyword alone.
  bool ExpectKeyword(const char *keyword);
  // "KEYWORD <whole number>", the number from low to high.
  bool ReadInteger(const char *keyword, long low, long high, long *value);
  // "KEYWORD <number>" that a float holds.
  bool ReadFloat(const char *keyword, float *value);
  // "KEYWORD <text>": the text is everything behind the keyword and one blank; a line with the
  // keyword alone gives the empty text.
  bool ReadText(const char *keyword, std::string *text);
  // A text over several lines: "KEYWORD <first line>", then the lines up to the line that
  // equals endLine; the text is its lines joined by newlines.
  bool ReadLongText(const char *keyword, const char *endLine, std::string *text);
  // A keyword block: a line holding header alone, then one line per item of the field table
  // (each keyword once, in any order, each rest restoring as written: DataParseRest, then
  // check when given), then "END". Blank lines and lines beginning with '#' are kept and
  // skipped as the block reader skips them. *lines receives the lines behind the header,
  // "END" included, for the block's own restore function.
  bool ReadBlock(const char *header, const FieldRow *table, DataItemCheck check,
                 std::string *lines);
  // Nothing but blank lines up to the end of the file.
  bool ExpectEnd();

 private:
  // The next line into line_ without its line end (LF and the CRs before it); false at the
  // end of the file, or with the problem set when the file cannot be read there or the line
  // holds a NUL byte or another CR.
  bool NextLine();
  // The next line must begin with keyword (after leading blanks) followed by a blank or the
  // end of the line; *rest receives what follows the keyword and its blank.
  bool KeywordLine(const char *keyword, std::string *rest);
  bool Unexpected(const char *keyword);

  FILE *stream_;
  std::string fileName_;
  std::string line_;
  int lineNumber_ = 0;
  bool atEnd_ = false;
  std::string problem_;
};
