// ormakhelp stand-in: the help server. Started as "ormakhelp <topic>", it records START and
// the topic in the STANDIN_LOG file; on every SIGUSR1 it reads its control file
// $HOME/.ormakhelp.<its pid> and records SHOW and the file's text (empty when it cannot be
// read). It stays the same process and runs until it is ended; when ORMAKHELP_IDLE_SECONDS is
// set it also ends after that long without a request, so a test that dies leaves none behind.
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "tools/standins/listener.h"
#include "tools/standins/standin_log.h"

namespace {

volatile sig_atomic_t g_request = 0;

void OnRequest(int) { g_request = 1; }

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ControlFileName() {
  const char *home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.ormakhelp." + std::to_string(getpid());
}

}  // namespace

int main(int argc, char **argv) {
  // First of all: a request that comes early must not meet the default action, which ends the
  // process.
  struct sigaction action = {};
  action.sa_handler = OnRequest;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
  // SIGUSR1 is let through only while waiting, so no request slips between check and wait.
  sigset_t requests, waiting;
  sigemptyset(&requests);
  sigaddset(&requests, SIGUSR1);
  sigprocmask(SIG_BLOCK, &requests, &waiting);
  sigdelset(&waiting, SIGUSR1);

  LogRecord({"START", argc > 1 ? argv[1] : ""});
  int idle = IdleSeconds("ORMAKHELP_IDLE_SECONDS", 0);
  struct timespec limit = {idle, 0};
  for (;;) {
    if (!g_request) {
      if (ppoll(nullptr, 0, idle > 0 ? &limit : nullptr, &waiting) == 0) return 0;
      continue;
    }
    g_request = 0;
    LogRecord({"SHOW", ReadFile(ControlFileName())});
  }
}
