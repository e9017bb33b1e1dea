// Tamsry stand-in: the status display. Reads its port from the user's port file
// ($TEMP/$USER.NamedPipe, TEMP defaulting to /tmp), listens on 127.0.0.1 at that port and
// appends every line it receives, as it stands, to the file named by TAMSRY_LOG.
// TAMSRY_PID_FILE (optional) receives its process id once it listens, so a test can wait for
// it and end it; it ends by itself after TAMSRY_IDLE_SECONDS (default 30) without traffic,
// removing the port file when that still names its port, so the next conversion starts a
// display afresh instead of calling one that has gone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/standins/listener.h"

namespace {

std::string PortFilePath() {
  const char *temp = std::getenv("TEMP");
  const char *user = std::getenv("USER");
  if (!user) {
    struct passwd *pw = getpwuid(geteuid());
    user = pw ? pw->pw_name : "unknown";
  }
  return std::string(temp ? temp : "/tmp") + "/" + user + ".NamedPipe";
}

// The port the file names now; 0 when it names none.
int PortInFile(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "r");
  int port = 0;
  if (f) {
    if (std::fscanf(f, "%d", &port) != 1) port = 0;
    std::fclose(f);
  }
  return port > 0 && port < 65536 ? port : 0;
}

int ReadPort(const std::string &path) {
  // The converter writes the port before it starts the display; allow it a moment anyway.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (int port = PortInFile(path)) return port;
    usleep(100000);
  }
  return 0;
}

// Appends the complete lines of pending to the log, opened afresh for each batch so that a
// test may remove the log between jobs.
void AppendLines(const char *logPath, std::string &pending, const char *data, size_t size) {
  pending.append(data, size);
  size_t end = pending.rfind('\n');
  if (end == std::string::npos) return;
  if (FILE *log = logPath ? std::fopen(logPath, "a") : nullptr) {
    std::fwrite(pending.data(), 1, end + 1, log);
    std::fclose(log);
  }
  pending.erase(0, end + 1);
}

}  // namespace

int main() {
  std::string portFile = PortFilePath();
  int port = ReadPort(portFile);
  if (port == 0) {
    std::fprintf(stderr, "Tamsry: no port in %s\n", portFile.c_str());
    return 1;
  }
  int server = ListenLoopback(port);
  if (server < 0) return 1;
  WritePidFile(std::getenv("TAMSRY_PID_FILE"));

  const char *logPath = std::getenv("TAMSRY_LOG");
  int idleMs = IdleSeconds("TAMSRY_IDLE_SECONDS", 30) * 1000;

  struct Client {
    int fd;
    std::string pending;
  };
  std::vector<Client> clients;
  for (;;) {
    std::vector<pollfd> fds{{server, POLLIN, 0}};
    for (const Client &c : clients) fds.push_back({c.fd, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), idleMs);
    if (ready == 0) break;
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = clients.size(); i-- > 0;) {
      if (!fds[i + 1].revents) continue;
      char buffer[512];
      ssize_t n = read(clients[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        AppendLines(logPath, clients[i].pending, buffer, static_cast<size_t>(n));
      } else {
        close(clients[i].fd);
        clients.erase(clients.begin() + static_cast<long>(i));
      }
    }
    if (fds[0].revents & POLLIN) {
      int fd = accept(server, nullptr, nullptr);
      if (fd >= 0) clients.push_back({fd, std::string()});
    }
  }
  for (const Client &c : clients) close(c.fd);
  close(server);
  if (PortInFile(portFile) == port) unlink(portFile.c_str());
  return 0;
}
