// Test harness of the promotion tests (see harness.h).
#include "tests/catalogue/promote/harness.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "catalogue/util/textutil.h"
#include "tools/standins/standin_log.h"

namespace harness {

// Each path comes from a ZOLK_ macro that the build has to define; without it this file does not
// compile.
const char *const kGulvane = ZOLK_GULVANE;
const char *const kOstrel = ZOLK_OSTREL;
const char *const kTamsry = ZOLK_TAMSRY;
const char *const kPortService = ZOLK_PORT_SERVICE;

// Each line of the log becomes one call, in the log's order, so a log that does not exist gives no
// calls.
std::vector<std::vector<std::string>> ReadCalls(const std::string &log) {
  std::vector<std::vector<std::string>> calls;
  for (const std::string &line : ReadLines(log)) calls.push_back(ParseLogRecord(line));
  return calls;
}

std::vector<std::string> ReadLines(const std::string &path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  // getline drops the newline and still returns a last line that lacks one; a file that cannot be
  // opened leaves the stream failed, so the loop never runs.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Exists(const std::string &path) {
  struct stat st;
  // lstat does not follow a final symlink, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool WaitForLine(const std::string &path, const std::string &text, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // A do-while checks at least once, even for zero seconds; an empty text matches any line because
  // find("") answers 0.
  do {
    for (const std::string &line : ReadLines(path))
      if (line.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The zeroed address has port 0, so bind lets the kernel choose a port, and getsockname reads
  // back which one.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) < 0)
    throw std::runtime_error("no free port");
  close(fd);
  // sin_port is in network byte order.
  return ntohs(addr.sin_port);
}

Child::Child(const char *program, const std::vector<std::string> &args) {
  // The pointers point into args, which lives until execv has run in the child; execv needs
  // argv[0] and the closing nullptr.
  std::vector<char *> argv{const_cast<char *>(program)};
  for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // execv returns only on failure, and _exit then ends the child without running the parent's
    // destructors or atexit handlers.
    execv(program, argv.data());
    _exit(127);
  }
  // Checked after the child's branch because fork answers -1 on failure and that branch never runs
  // then.
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

Child::~Child() {
  if (Running()) {
    // waitpid blocks until the child has ended, so the pid is always reaped here.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool Child::Running(int *status) {
  // reaped_ keeps a pid that was already reaped from being waited for again; the status goes out
  // only on the call that reaps.
  if (reaped_) return false;
  int st = 0;
  // With WNOHANG, waitpid answers 0 while the child runs; any other answer, the pid or -1, counts
  // as ended.
  if (waitpid(pid_, &st, WNOHANG) == 0) return true;
  reaped_ = true;
  if (status) *status = st;
  return false;
}

void EndProcessOfPidFile(const std::string &path) {
  std::vector<std::string> lines = ReadLines(path);
  // Only the first line is read; atol answers 0 for text that is not a number.
  long pid = lines.empty() ? 0 : std::atol(lines[0].c_str());
  // pid > 1 keeps kill away from 0 (the own process group), -1 (every process) and 1.
  if (pid > 1) kill(static_cast<pid_t>(pid), SIGTERM);
}

void WriteEndableScripts(const std::string &dir) {
  // dir is quoted once in the assignment, and the scripts use "$dir" in double quotes, so a
  // directory with blanks works.
  const std::string start = "dir=" + ShellQuoted(dir) + "\n";
  // $$ is the shell's own pid; the endless sleep loop keeps it running until a signal ends it.
  const std::string run = "echo $$ >> \"$dir/pids\"\nwhile :; do sleep 1; done\n";
  WriteFile(dir + "/cleans.sh", start + "trap 'touch \"$dir/cleaned\"; exit 1' TERM\n" + run);
  WriteFile(dir + "/ignores.sh", start + "trap '' TERM\n" + run);
  // setsid puts cleans.sh in a new session, so signals sent to escapes.sh's process group do not
  // reach it; wait keeps escapes.sh running as long as it runs.
  WriteFile(dir + "/escapes.sh", start +
                                     "setsid sh \"$dir/cleans.sh\" &\n"
                                     "echo $$ >> \"$dir/pids\"\n"
                                     "wait\n");
}

std::vector<pid_t> WaitForPids(const std::string &dir, size_t count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::vector<pid_t> pids;
  do {
    // The file is read whole on each round, so the list is rebuilt rather than appended to.
    pids.clear();
    for (const std::string &line : ReadLines(dir + "/pids"))
      pids.push_back(static_cast<pid_t>(std::atol(line.c_str())));
    // On timeout, fewer than count pids come back.
    if (pids.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < until);
  return pids;
}

}  // namespace harness
