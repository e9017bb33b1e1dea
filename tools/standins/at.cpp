// at stand-in: the job scheduler. Logs its arguments (STANDIN_LOG) and then, as a second
// record "at-job" followed by the text, the job it read from standard input; exits 0 (1 for a
// time listed in AT_FAIL_TIMES, "*" for any).
#include <iostream>
#include <iterator>
#include <string>

#include "tools/standins/standin_log.h"

int main(int argc, char **argv) {
  LogInvocation(argc, argv);
  const std::string job{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  LogRecord({"at-job", job});
  return argc > 1 && ServerIsListed("AT_FAIL_TIMES", argv[1]) ? 1 : 0;
}
