// ormakhelp stand-in: the help server. Started as "ormakhelp <topic>", it shows the topic; on
// every SIGUSR1 it reads its control file $HOME/.ormakhelp.<its pid> and shows the topic written
// there (empty when the file cannot be read). It stays the same process and runs until it is
// ended; when ORMAKHELP_IDLE_SECONDS is set it also ends after that long without a request, so
// a test that dies leaves none behind.
//
// Showing a topic: its page is the topic itself when it begins with '/' or '.', otherwise
// $ORMAK_HOME/html/<topic> (the installation's help pages). The page's text, its markup left
// out, goes to standard output under the line "ormakhelp: <page>"; a topic without a readable
// page gives "ormakhelp: no help page for <topic>" there instead. Each request is also recorded
// in the STANDIN_LOG file: START (the topic of the command line) or SHOW (a control-file
// request), the topic, and the page shown (empty for none).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tools/standins/listener.h"
#include "tools/standins/standin_log.h"

namespace {

volatile sig_atomic_t g_request = 0;

void OnRequest(int) { g_request = 1; }

std::optional<std::string> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ControlFileName() {
  const char *home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.ormakhelp." + std::to_string(getpid());
}

std::string PageOf(const std::string &topic) {
  if (topic.empty() || topic[0] == '/' || topic[0] == '.') return topic;
  const char *home = std::getenv("ORMAK_HOME");
  return std::string(home ? home : ".") + "/html/" + topic;
}

// The text of an HTML page without its tags, runs of blank lines made one.
std::string WithoutMarkup(const std::string &page) {
  std::string plain;
  bool inTag = false;
  for (char c : page) {
    if (c == '<') inTag = true;
    if (!inTag) plain += c;
    if (c == '>') inTag = false;
  }
  std::istringstream lines(plain);
  std::string text;
  bool blank = true;  // no blank line at the start either
  for (std::string line; std::getline(lines, line);) {
    const bool empty = line.find_first_not_of(" \t\r") == std::string::npos;
    if (!(empty && blank)) text += line + "\n";
    blank = empty;
  }
  return text;
}

// Shows topic on standard output and records the request as kind; see the file comment.
void Show(const char *kind, const std::string &topic) {
  std::string page = PageOf(topic);
  const std::optional<std::string> text = page.empty() ? std::nullopt : ReadFile(page);
  if (text) {
    std::printf("ormakhelp: %s\n%s", page.c_str(), WithoutMarkup(*text).c_str());
  } else {
    std::printf("ormakhelp: no help page for %s\n", topic.c_str());
    page.clear();
  }
  std::fflush(stdout);
  LogRecord({kind, topic, page});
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

  Show("START", argc > 1 ? argv[1] : "");
  int idle = IdleSeconds("ORMAKHELP_IDLE_SECONDS", 0);
  struct timespec limit = {idle, 0};
  for (;;) {
    if (!g_request) {
      if (ppoll(nullptr, 0, idle > 0 ? &limit : nullptr, &waiting) == 0) return 0;
      continue;
    }
    g_request = 0;
    Show("SHOW", ReadFile(ControlFileName()).value_or(""));
  }
}
