// Loopback listening and process bookkeeping shared by the display stand-ins, and a listener
// that takes no connection for the tests of the display link.
#pragma once

// A socket listening on 127.0.0.1 at port (0: any free port) with a queue of backlog
// connections; -1 with a message on failure.
int ListenLoopback(int port, int backlog = 8);
// The port a listening socket is bound to.
int BoundPort(int fd);

// A listener on 127.0.0.1 at port (0: any free port) that takes no connection, as any local
// user may open one on a port a program connects to: it never accepts, and its queue of one
// holds a connection already. Both sockets are closed when it goes.
class FullListener {
 public:
  explicit FullListener(int port);
  ~FullListener();
  FullListener(const FullListener &) = delete;
  FullListener &operator=(const FullListener &) = delete;
  // Its port; 0 when it could not be made (the port is busy).
  int Port() const { return queued_ >= 0 ? port_ : 0; }

 private:
  int listener_ = -1;
  int queued_ = -1;  // the connection that fills the queue
  int port_ = 0;
};
// Writes the process id into path (nothing for null) so that it appears whole at once.
void WritePidFile(const char *path);
// The whole number of seconds in the environment variable var, or fallback when unset.
int IdleSeconds(const char *var, int fallback);
