// The status display link: finding or starting the display program, the port file, and the
// connection that receives the progress lines of a promotion. Every descriptor opened here is
// closed on exec, so that the fetch programs run while the display is connected do not inherit
// them. Any local user may listen on the port service's port or the display's, so no wait on
// either is longer than kDisplayWaitSeconds: a listener that never answers, never accepts or
// never reads does not hold a promotion. (Unbounded, a silent port service held every
// promotion that asked it until it closed the connection.)
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "catalogue/promote/promote.h"
#include "catalogue/promote/status_protocol.h"
#include "catalogue/util/environment.h"
#include "catalogue/util/userinfo.h"

namespace {

// The port service on 127.0.0.1 that tells a new display its port; also the display's port
// when the service cannot be reached.
const int kPortServicePort = 11012;
// Bytes of a port answer or port file that are read.
const size_t kPortTextSize = 10;
const int kConnectAttempts = 10;
const unsigned kAttemptPause = 2;
// The longest the run waits for the port service's answer (connecting included), for one
// connection to the display, and for the display to take one progress line.
const int kDisplayWaitSeconds = 3;
const timeval kLineWait = {kDisplayWaitSeconds, 0};

// The decimal port at the start of text (leading blanks allowed); 0 when there is none or it
// is not a usable port.
int ParsePort(const char *text) {
  while (*text == ' ' || *text == '\t') ++text;
  long port = 0;
  const char *p = text;
  for (; *p >= '0' && *p <= '9' && port <= 65535; ++p) port = port * 10 + (*p - '0');
  return p > text && port > 0 && port <= 65535 ? static_cast<int>(port) : 0;
}

// Reads at most kPortTextSize bytes from fd and parses the port at their start.
int ReadPort(int fd) {
  char text[kPortTextSize + 1] = {};
  ssize_t n = read(fd, text, kPortTextSize);
  return n > 0 ? ParsePort(text) : 0;
}

// The time kDisplayWaitSeconds from now on the monotonic clock.
timespec WaitEnd() {
  timespec end;
  clock_gettime(CLOCK_MONOTONIC, &end);
  end.tv_sec += kDisplayWaitSeconds;
  return end;
}

// Waits until fd is ready for events or end has passed: true when it is ready (or in error).
bool ReadyBy(int fd, short events, const timespec &end) {
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long left = (end.tv_sec - now.tv_sec) * 1000 + (end.tv_nsec - now.tv_nsec) / 1000000;
    if (left <= 0) return false;
    pollfd ready = {fd, events, 0};
    const int n = poll(&ready, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // the call that follows says what is wrong
  }
}

// Connects fd to 127.0.0.1 at port by end: 0, or -1 with errno set (ETIMEDOUT when end
// passed). fd stays blocking.
int ConnectLoopback(int fd, int port, const timespec &end) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
  int result = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
  if (result != 0 && errno == EINPROGRESS) {
    int error = ETIMEDOUT;
    socklen_t length = sizeof error;
    if (ReadyBy(fd, POLLOUT, end)) getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    result = error == 0 ? 0 : -1;
    errno = error;
  }
  const int error = errno;
  fcntl(fd, F_SETFL, flags);
  errno = error;
  return result;
}

// Asks the port service for the display's port: the port, kPortServicePort when the service
// cannot be reached or gives no usable answer, -1 when no socket can be made. A service that
// has not answered within kDisplayWaitSeconds is said on standard error and counts as one that
// gave no answer.
int AskPortService() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    std::fprintf(stderr, "Error creating the sockets!\n");
    return -1;
  }
  int port = kPortServicePort;
  const timespec end = WaitEnd();
  bool timedOut = false;
  if (ConnectLoopback(fd, kPortServicePort, end) == 0) {
    timedOut = !ReadyBy(fd, POLLIN, end);
    const int answer = timedOut ? 0 : ReadPort(fd);
    if (answer) port = answer;
  } else {
    timedOut = errno == ETIMEDOUT;
  }
  close(fd);
  if (timedOut)
    std::fprintf(stderr,
                 "The status display's port service on 127.0.0.1 port %d did not answer within "
                 "%d seconds!\n",
                 kPortServicePort, kDisplayWaitSeconds);
  return port;
}

// Starts the display program in the background, detached from this process (it keeps running
// after it). 1, or 0 with errno set when it could not be started.
int LaunchDisplay(const std::string &program) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) return 0;
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    errno = error;
    return 0;
  }
  if (child == 0) {
    // The grandchild runs the display; this child ends at once so nothing waits for it.
    // A failure to start is reported through the pipe, which exec closes on success.
    close(report[0]);
    pid_t display = fork();
    if (display == 0) {
      setsid();
      execl(program.c_str(), "Tamsry", static_cast<char *>(nullptr));
    }
    if (display <= 0) {
      int error = errno;
      ssize_t ignored = write(report[1], &error, sizeof error);
      static_cast<void>(ignored);
    }
    _exit(0);
  }
  close(report[1]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) {
    errno = error;
    return 0;
  }
  return 1;
}

// Creates the port file (exclusively, never through a link), asks for the port, writes it and
// starts the display. The port, or 0 when the display was not started (the file is removed).
int StartNewDisplay(int fd, const std::string &portFile) {
  std::signal(SIGPIPE, SIG_IGN);
  int port = AskPortService();
  if (port < 0) {
    close(fd);
    unlink(portFile.c_str());
    return 0;
  }
  char text[16];
  int len = std::snprintf(text, sizeof text, "%d\n", port);
  bool written = write(fd, text, static_cast<size_t>(len)) == len;
  close(fd);
  const char *home = GetEnv("ORMAK_HOME");
  int error;
  if (!written) {
    error = errno;
  } else if (!home) {
    error = ENOENT;
  } else if (LaunchDisplay(std::string(home) + "/bin/Tamsry")) {
    return port;
  } else {
    error = errno;
  }
  errno = error;
  std::fprintf(stderr, "ERROR - Couldn't execute Tamsry\n");
  std::perror("TAMSRY");
  unlink(portFile.c_str());
  return 0;
}

// The port named by an existing port file; 0 with a message when it names none. Only a
// regular file is read (never through a link, never waiting on a pipe).
int PortOfExistingDisplay(const std::string &portFile) {
  int fd = open(portFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  int port = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ReadPort(fd) : 0;
  if (fd >= 0) close(fd);
  if (!port)
    std::fprintf(stderr, "The status display's port file %s names no port!\n", portFile.c_str());
  return port;
}

}  // namespace

int Promote::StartTamsry() {
  std::string portFile = std::string(GetTempDirectory()) + "/" + GetUserName() + ".NamedPipe";
  int port;
  int fd = open(portFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    port = StartNewDisplay(fd, portFile);
  } else if (errno == EEXIST) {
    port = PortOfExistingDisplay(portFile);
  } else {
    std::perror(portFile.c_str());
    port = 0;
  }
  if (!port) return 0;

  sleep(kAttemptPause);
  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock >= 0 && ConnectLoopback(sock, port, WaitEnd()) == 0 &&
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &kLineWait, sizeof kLineWait) == 0)
      return sock;
    std::fprintf(stderr, "Attempt %d failed...\n", attempt);
    if (sock >= 0) close(sock);
    sleep(kAttemptPause);
  }
  return 0;
}

void Promote::InitializeTamsry(int count) {
  if (xStatus_ != 1) return;
  statusSocket_ = StartTamsry();
  WritePipeMessage(PercentSetupLine(count).c_str());
}

void Promote::WritePipeMessage(const char *text) {
  if (statusSocket_ == 0) return;
  // A display that has gone must not end this process: no SIGPIPE for this write. One that
  // takes no line for kDisplayWaitSeconds (the socket's send time-out) is let go of, so that
  // it does not hold the promotion at each line.
  const size_t length = std::strlen(text);
  const ssize_t sent = send(statusSocket_, text, length, MSG_NOSIGNAL);
  if (sent >= 0 ? static_cast<size_t>(sent) == length : errno != EAGAIN && errno != EWOULDBLOCK)
    return;
  std::fprintf(stderr,
               "The status display took no progress line within %d seconds: no more are sent "
               "to it!\n",
               kDisplayWaitSeconds);
  close(statusSocket_);
  statusSocket_ = 0;
}

void Promote::CloseTamsry() {
  if (xStatus_ == 1 && statusSocket_ != 0) {
    close(statusSocket_);
    statusSocket_ = 0;
  }
}
