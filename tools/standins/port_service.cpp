// Port service stand-in: listens on 127.0.0.1 at the port given as its argument (default
// 11012) and answers every connection with the port the status display should use, "%d\n",
// a port that was free when asked. Each answer is appended to PORT_SERVICE_LOG (optional);
// PORT_SERVICE_PID_FILE (optional) receives its process id once it listens. It ends by itself
// after PORT_SERVICE_IDLE_SECONDS (default 60) without a request. Exit status 2 when the port
// cannot be taken.
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/standins/listener.h"

namespace {

// A port that is free now: bind to any port and give it back.
int FreePort() {
  int probe = ListenLoopback(0);
  if (probe < 0) return 0;
  int port = BoundPort(probe);
  close(probe);
  return port;
}

}  // namespace

int main(int argc, char **argv) {
  int port = argc > 1 ? std::atoi(argv[1]) : 11012;
  int server = ListenLoopback(port);
  if (server < 0) return 2;
  WritePidFile(std::getenv("PORT_SERVICE_PID_FILE"));
  const char *logPath = std::getenv("PORT_SERVICE_LOG");
  int idleMs = IdleSeconds("PORT_SERVICE_IDLE_SECONDS", 60) * 1000;

  pollfd pfd{server, POLLIN, 0};
  while (poll(&pfd, 1, idleMs) > 0) {
    int fd = accept(server, nullptr, nullptr);
    if (fd < 0) continue;
    int answer = FreePort();
    char reply[16];
    int len = std::snprintf(reply, sizeof reply, "%d\n", answer);
    if (send(fd, reply, static_cast<size_t>(len), MSG_NOSIGNAL) < 0)
      std::perror("port service: send");
    close(fd);
    if (FILE *log = logPath ? std::fopen(logPath, "a") : nullptr) {
      std::fprintf(log, "%d\n", answer);
      std::fclose(log);
    }
  }
  close(server);
  return 0;
}
