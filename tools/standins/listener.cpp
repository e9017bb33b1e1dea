// Loopback listening and process bookkeeping for the display stand-ins and tests (listener.h).
#include "tools/standins/listener.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// SO_REUSEADDR lets a new run bind a port that an ended run's connections still hold, and any bind
// or listen failure closes the socket.
int ListenLoopback(int port, int backlog) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    std::perror("socket");
    return -1;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 || listen(fd, backlog) < 0) {
    std::fprintf(stderr, "listen on 127.0.0.1:%d: ", port);
    std::perror("");
    close(fd);
    return -1;
  }
  return fd;
}

// With port 0 this reports the port the kernel chose; 0 when the query fails.
int BoundPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) < 0) return 0;
  return ntohs(addr.sin_port);
}

// The backlog of 0 is filled by connecting one socket of its own, never accepted; the port is read
// first because the requested one may be 0, and a failed connect leaves queued_ at -1 so Port()
// gives 0.
FullListener::FullListener(int port) {
  listener_ = ListenLoopback(port, 0);
  if (listener_ < 0) return;
  port_ = BoundPort(listener_);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port_));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  queued_ = socket(AF_INET, SOCK_STREAM, 0);
  if (queued_ >= 0 && connect(queued_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
    close(queued_);
    queued_ = -1;
  }
}

FullListener::~FullListener() {
  if (queued_ >= 0) close(queued_);
  if (listener_ >= 0) close(listener_);
}

// Written to path.part first and then renamed over path, so a reader sees either no file or the
// whole number.
void WritePidFile(const char *path) {
  if (!path || !*path) return;
  std::string temp = std::string(path) + ".part";
  FILE *f = std::fopen(temp.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "%ld\n", static_cast<long>(getpid()));
  std::fclose(f);
  std::rename(temp.c_str(), path);
}

// A value that is unset, not a number, zero or negative gives fallback.
int IdleSeconds(const char *var, int fallback) {
  const char *text = std::getenv(var);
  int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}
