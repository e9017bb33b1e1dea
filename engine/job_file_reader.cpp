// Reader of job and answer files (see job_file_reader.h).
#include "engine/job_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Ends a ReadBlock block; it is compared with the line's first word as split at kBlockDelimiters,
// so "END:" is taken as END and then fails on the text behind it.
const char kBlockEnd[] = "END";
// What ParseFields splits a block line's first word at.
const char kBlockDelimiters[] = " \t:";

// True when nothing but spaces and tabs stands from position from on; an empty rest, or a from at
// or past the end, also answers true.
bool OnlyBlanks(const std::string &text, size_t from = 0) {
  return text.find_first_not_of(" \t", from) == std::string::npos;
}

// The first word of a line, shortened for a message.
std::string FoundWord(const std::string &line) {
  // The word runs to the next blank or the line's end; a word over 40 characters keeps its first
  // 40 and gains "...".
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "an empty line";
  std::string word = line.substr(start, line.find_first_of(" \t", start) - start);
  if (word.size() > 40) word = word.substr(0, 40) + "...";
  return "\"" + word + "\"";
}

}  // namespace

JobFileReader::JobFileReader(FILE *stream, std::string fileName)
    : stream_(stream), fileName_(std::move(fileName)) {}

// Only the first problem is kept: a later Fail, such as a caller's own message after a reader
// method has failed, leaves it unchanged, so the report names the earliest fault and its line.
bool JobFileReader::Fail(const std::string &what) {
  if (problem_.empty())
    problem_ = fileName_ + ", line " + std::to_string(lineNumber_) + ": " + what;
  return false;
}

// lineNumber_ counts even the read that meets the end, so messages about a missing line name the
// line after the last. A last line without a line feed is still returned, because atEnd_ is set
// only when a line's first read meets EOF.
bool JobFileReader::NextLine() {
  if (atEnd_) return false;
  line_.clear();
  ++lineNumber_;
  int c = std::getc(stream_);
  atEnd_ = c == EOF;
  for (; c != EOF && c != '\n'; c = std::getc(stream_)) line_.push_back(static_cast<char>(c));
  // A read that fails (a directory, a device error) is no end of the file.
  if (std::ferror(stream_)) {
    atEnd_ = true;
    return Fail(std::string("the file cannot be read: ") + std::strerror(errno));
  }
  if (atEnd_) return false;
  // Lines may end in CR LF: a CR is part of the line end, never of its text.
  while (!line_.empty() && line_.back() == '\r') line_.pop_back();
  // The length 2 is needed: built from the literal alone, the string would stop at its NUL and be
  // empty.
  if (line_.find_first_of(std::string("\0\r", 2)) != std::string::npos)
    return Fail("the line holds a NUL byte or a carriage return");
  return true;
}

bool JobFileReader::Unexpected(const char *keyword) {
  return Fail(std::string("expected ") + keyword + ", found " + FoundWord(line_));
}

bool JobFileReader::KeywordLine(const char *keyword, std::string *rest) {
  if (!NextLine()) return Fail(std::string("the file ends where ") + keyword + " was expected");
  size_t start = line_.find_first_not_of(" \t");
  // On a blank line start is moved to the line's end rather than left at npos, which compare would
  // reject with an exception; the keyword compare then simply fails.
  if (start == std::string::npos) start = line_.size();
  const size_t end = start + std::strlen(keyword);
  // Only a space may follow the keyword: "ROWS 12" gives rest "12", while "ROWS\t12" or "ROWSX"
  // fails; a second space stays in rest.
  if (line_.compare(start, std::strlen(keyword), keyword) != 0 ||
      (end < line_.size() && line_[end] != ' '))
    return Unexpected(keyword);
  *rest = end < line_.size() ? line_.substr(end + 1) : "";
  return true;
}

bool JobFileReader::ExpectKeyword(const char *keyword) {
  std::string rest;
  if (!KeywordLine(keyword, &rest)) return false;
  if (!OnlyBlanks(rest)) return Fail(std::string("unexpected text behind ") + keyword);
  return true;
}

bool JobFileReader::ReadInteger(const char *keyword, long low, long high, long *value) {
  std::string rest;
  if (!KeywordLine(keyword, &rest)) return false;
  // strtol sets errno only on overflow and never clears it, so it is zeroed first. strtol skips
  // leading blanks and OnlyBlanks passes trailing ones, so "COUNT  12 " reads 12 while "COUNT 12x"
  // fails; low and high are inclusive.
  errno = 0;
  char *end = nullptr;
  const long number = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || !OnlyBlanks(rest, end - rest.c_str()) || errno == ERANGE)
    return Fail(std::string(keyword) + " \"" + rest + "\" is not a whole number");
  if (number < low || number > high)
    return Fail(std::string(keyword) + " " + std::to_string(number) + " is outside " +
                std::to_string(low) + " to " + std::to_string(high));
  *value = number;
  return true;
}

bool JobFileReader::ReadFloat(const char *keyword, float *value) {
  std::string rest;
  if (!KeywordLine(keyword, &rest)) return false;
  errno = 0;
  char *end = nullptr;
  const float number = std::strtof(rest.c_str(), &end);
  // Only overflow to infinity fails; an ERANGE underflow keeps the tiny or zero value strtof
  // gives.
  if (end == rest.c_str() || !OnlyBlanks(rest, end - rest.c_str()) ||
      (errno == ERANGE && std::isinf(number)))
    return Fail(std::string(keyword) + " \"" + rest + "\" is not a number of single precision");
  *value = number;
  return true;
}

bool JobFileReader::ReadText(const char *keyword, std::string *text) {
  return KeywordLine(keyword, text);
}

bool JobFileReader::ReadLongText(const char *keyword, const char *endLine, std::string *text) {
  // first is the keyword line's number, taken before KeywordLine reads it. The end line must equal
  // endLine exactly, blanks included. Example: "NOTE a", "b", "END_NOTE" gives "a\nb"; a bare
  // "NOTE" line gives "\nb".
  const int first = lineNumber_ + 1;
  std::string collected;
  if (!KeywordLine(keyword, &collected)) return false;
  for (;;) {
    if (!NextLine())
      return Fail(std::string(keyword) + " from line " + std::to_string(first) + " has no \"" +
                  endLine + "\" line");
    if (line_ == endLine) break;
    collected += '\n';
    collected += line_;
  }
  *text = std::move(collected);
  return true;
}

bool JobFileReader::ReadBlock(const char *header, const FieldRow *table, DataItemCheck check,
                              std::string *lines) {
  if (!ExpectKeyword(header)) return false;
  const int first = lineNumber_;
  const std::string block =
      std::string("the ") + header + " block from line " + std::to_string(first);
  std::vector<bool> seen;
  // seen holds one flag per table row, up to the row whose keyword is null, which ends the table.
  for (const FieldRow *row = table; row->keyword; ++row) seen.push_back(false);
  lines->clear();
  for (;;) {
    if (!NextLine()) return Fail(block + " has no END line");
    if (line_.size() > PARSE_FIELDS_LINE_MAX)
      return Fail("the line is longer than " + std::to_string(PARSE_FIELDS_LINE_MAX) +
                  " characters");
    const size_t start = line_.find_first_not_of(kBlockDelimiters);
    // Lines that are blank or start with '#' after leading blanks, tabs and colons are kept in
    // *lines unchecked.
    if (start == std::string::npos || line_[start] == '#') {
      *lines += line_ + '\n';
      continue;
    }
    const size_t end = std::min(line_.find_first_of(kBlockDelimiters, start), line_.size());
    const std::string keyword = line_.substr(start, end - start);
    if (keyword == kBlockEnd) {
      if (!OnlyBlanks(line_, end)) return Fail("unexpected text behind END");
      *lines += line_ + '\n';
      break;
    }
    const FieldRow *row = table;
    while (row->keyword && (keyword != row->keyword || !row->restore)) ++row;
    if (!row->keyword) return Fail(block + " has no item " + FoundWord(keyword));
    if (seen[row - table]) return Fail(keyword + " appears twice in " + block);
    seen[row - table] = true;
    // The keyword must be followed by a space or the line's end: "NAME:x" or "NAME\tx" fails here.
    if (end < line_.size() && line_[end] != ' ') return Fail("expected a blank behind " + keyword);
    const DataLine item = DataParseRest(end < line_.size() ? line_.c_str() + end + 1 : "");
    const char *problem = item.problem;
    // DataParseRest's own problem comes first; the check runs only when given and the rest parsed,
    // with the row's offset and the parsed text and value.
    if (!problem && check) problem = check(row->offset, item.text, item.value);
    if (problem) return Fail("the " + keyword + " line " + problem);
    *lines += line_ + '\n';
  }
  // Every row with a restore entry must have appeared once; their order is free.
  for (const FieldRow *row = table; row->keyword; ++row)
    if (row->restore && !seen[row - table])
      return Fail(block + " has no " + row->keyword + " line");
  return true;
}

bool JobFileReader::ExpectEnd() {
  while (NextLine())
    if (!OnlyBlanks(line_)) return Fail("unexpected text behind the end of the job");
  // Also false when NextLine met a read error, or when an earlier call already failed, since both
  // leave problem_ set.
  return problem_.empty();
}
