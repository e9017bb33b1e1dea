// The status display link: finding or starting the display program, the port file, and the
// connection that receives the progress lines of a promotion. Every descriptor opened here is
// closed on exec, so that the fetch programs run while the display is connected do not inherit
// them. Any local user may listen on the port service's port or the display's, so the link waits
// at most kLinkWaitSeconds in all, from the set-up's start: each wait (the port service's answer,
// the pauses, each connection attempt, each progress line that finds no room) takes its share
// of what is left, and none is longer than kStepWaitSeconds. A listener that never answers,
// never accepts (a full queue), never reads or reads slowly does not hold a promotion. (Each
// connection attempt had a bound of its own, so a display port that took no connection held a
// promotion 55 seconds.)
#include <algorithm>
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
// The pause before the first connection attempt and after each failed one.
const long kAttemptPauseMs = 2000;
// The longest the link waits in all: the pauses of ten connection attempts that fail at once.
const int kLinkWaitSeconds = 22;
// The longest one step waits: the port service's answer (connecting included), one connection
// to the display, room for one progress line.
const int kStepWaitSeconds = 3;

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

// The time now on the monotonic clock.
timespec Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

// The time ms milliseconds after from.
timespec Later(timespec from, long ms) {
  from.tv_sec += ms / 1000;
  from.tv_nsec += (ms % 1000) * 1000000;
  if (from.tv_nsec >= 1000000000) {
    from.tv_sec += 1;
    from.tv_nsec -= 1000000000;
  }
  return from;
}

// The milliseconds from now until end; 0 or less once end has passed.
long MsUntil(const timespec &end) {
  const timespec now = Now();
  return (end.tv_sec - now.tv_sec) * 1000 + (end.tv_nsec - now.tv_nsec) / 1000000;
}

// The end of a wait of at most ms milliseconds from now that ends by deadline.
timespec WaitEnd(long ms, const timespec &deadline) {
  return Later(Now(), std::max(0L, std::min(ms, MsUntil(deadline))));
}

// Sleeps until end (on the monotonic clock).
void PauseUntil(const timespec &end) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
  }
}

// Waits until fd is ready for events or end has passed: true when it is ready (or in error).
bool ReadyBy(int fd, short events, const timespec &end) {
  for (;;) {
    const long left = MsUntil(end);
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
// has not answered within kStepWaitSeconds (by deadline) is said on standard error and counts
// as one that gave no answer.
int AskPortService(const timespec &deadline) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    std::fprintf(stderr, "Error creating the sockets!\n");
    return -1;
  }
  int port = kPortServicePort;
  const timespec end = WaitEnd(kStepWaitSeconds * 1000L, deadline);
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
                 kPortServicePort, kStepWaitSeconds);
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
// starts the display, the port service's wait ending by deadline. The port, or 0 when the
// display was not started (the file is removed).
int StartNewDisplay(int fd, const std::string &portFile, const timespec &deadline) {
  std::signal(SIGPIPE, SIG_IGN);
  int port = AskPortService(deadline);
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

// A socket connected to the display at port within kStepWaitSeconds (by deadline); 0 when none.
int ConnectToDisplay(int port, const timespec &deadline) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return 0;
  if (ConnectLoopback(sock, port, WaitEnd(kStepWaitSeconds * 1000L, deadline)) == 0) return sock;
  close(sock);
  return 0;
}

// How sending a progress line ended.
enum class LineSent { kWhole, kFailed, kNoRoom, kWaitSpent };

// Sends text to the display on sock, waiting for room at most kStepWaitSeconds at a time and
// no longer than *waitLeft (milliseconds) in all, which the waits spend. kFailed when the
// connection failed (a display that has gone); kNoRoom or kWaitSpent when the display took too
// long.
LineSent SendLine(int sock, const char *text, long *waitLeft) {
  const size_t length = std::strlen(text);
  for (size_t sent = 0; sent < length;) {
    // No SIGPIPE for a display that has gone, which must not end this process.
    const ssize_t n = send(sock, text + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return LineSent::kFailed;
    const timespec start = Now();
    const bool room =
        *waitLeft > 0 &&
        ReadyBy(sock, POLLOUT, Later(start, std::min(*waitLeft, kStepWaitSeconds * 1000L)));
    *waitLeft += MsUntil(start);  // less the time waited
    if (!room) return *waitLeft > 0 ? LineSent::kNoRoom : LineSent::kWaitSpent;
  }
  return LineSent::kWhole;
}

}  // namespace

int Promote::StartTamsry() {
  const timespec deadline = Later(Now(), kLinkWaitSeconds * 1000L);
  std::string portFile = std::string(GetTempDirectory()) + "/" + GetUserName() + ".NamedPipe";
  int port;
  int fd = open(portFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    port = StartNewDisplay(fd, portFile, deadline);
  } else if (errno == EEXIST) {
    port = PortOfExistingDisplay(portFile);
  } else {
    std::perror(portFile.c_str());
    port = 0;
  }
  if (!port) return 0;

  PauseUntil(WaitEnd(kAttemptPauseMs, deadline));
  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    if (MsUntil(deadline) <= 0) {
      std::fprintf(stderr,
                   "The status display took no connection within %d seconds: the promotion goes "
                   "on without it!\n",
                   kLinkWaitSeconds);
      return 0;
    }
    const int sock = ConnectToDisplay(port, deadline);
    if (sock) {
      lineWaitLeftMs_ = MsUntil(deadline);
      return sock;
    }
    std::fprintf(stderr, "Attempt %d failed...\n", attempt);
    PauseUntil(WaitEnd(kAttemptPauseMs, deadline));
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
  // A display that takes no line for kStepWaitSeconds, or that has spent the link's wait, is
  // let go of, so that it does not hold the promotion at each line.
  switch (SendLine(statusSocket_, text, &lineWaitLeftMs_)) {
    case LineSent::kWhole:
    case LineSent::kFailed:
      return;
    case LineSent::kNoRoom:
      std::fprintf(stderr,
                   "The status display took no progress line within %d seconds: no more are sent "
                   "to it!\n",
                   kStepWaitSeconds);
      break;
    case LineSent::kWaitSpent:
      std::fprintf(stderr,
                   "The status display took more than %d seconds in all: no more progress lines "
                   "are sent to it!\n",
                   kLinkWaitSeconds);
      break;
  }
  close(statusSocket_);
  statusSocket_ = 0;
}

void Promote::CloseTamsry() {
  if (xStatus_ == 1 && statusSocket_ != 0) {
    close(statusSocket_);
    statusSocket_ = 0;
  }
}
