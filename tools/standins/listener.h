// Loopback listening and process bookkeeping shared by the display stand-ins.
#pragma once

// A socket listening on 127.0.0.1 at port (0: any free port); -1 with a message on failure.
int ListenLoopback(int port);
// The port a listening socket is bound to.
int BoundPort(int fd);
// Writes the process id into path (nothing for null) so that it appears whole at once.
void WritePidFile(const char *path);
// The whole number of seconds in the environment variable var, or fallback when unset.
int IdleSeconds(const char *var, int fallback);
