// The stand-ins' call log and failure switch (see standin_log.h).
#include "tools/standins/standin_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Only the backslash, tab and newline are escaped, because a tab separates fields and a newline
// ends a record; ParseLogRecord undoes each of them.
void AppendEscaped(std::string &out, const std::string &text) {
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
        break;
    }
  }
}

}  // namespace

// The program is logged by its base name, so "/opt/bin/Ostrel" is logged as "Ostrel".
void LogInvocation(int argc, char **argv) {
  const char *slash = std::strrchr(argv[0], '/');
  std::vector<std::string> fields{slash ? slash + 1 : argv[0]};
  for (int i = 1; i < argc; ++i) fields.emplace_back(argv[i]);
  LogRecord(fields);
}

void LogRecord(const std::vector<std::string> &fields) {
  const char *path = std::getenv("STANDIN_LOG");
  if (!path || !*path) return;
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += '\t';
    AppendEscaped(record, fields[i]);
  }
  record += '\n';
  // One write on an O_APPEND descriptor keeps records of consecutive calls whole.
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) {
    std::perror(path);
    return;
  }
  if (write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
    std::perror(path);
  close(fd);
}

// Starts with one empty field, so an empty line gives one empty field. A backslash before any
// other character yields that character, a lone backslash at the end is kept, and an unescaped
// newline is dropped.
std::vector<std::string> ParseLogRecord(const std::string &line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      char n = line[++i];
      fields.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n;
    } else if (c != '\n') {
      fields.back() += c;
    }
  }
  return fields;
}

bool ServerIsListed(const char *var, const std::string &server) {
  const char *list = std::getenv(var);
  if (!list) return false;
  std::string names = list;
  if (names == "*") return true;
  size_t start = 0;
  // Each name runs from start to the next comma or to the end. With "a,b" and server "b", "a"
  // (0..1) is compared first, then "b" (2..3), which matches.
  while (start <= names.size()) {
    size_t comma = names.find(',', start);
    if (comma == std::string::npos) comma = names.size();
    if (names.compare(start, comma - start, server) == 0) return true;
    start = comma + 1;
  }
  return false;
}
