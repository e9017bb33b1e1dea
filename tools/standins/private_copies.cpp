// The private copies of a fetch stand-in, removed by the termination signals' handler.
#include "tools/standins/private_copies.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kMostCopies = 5;
const int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Written before the count grows, so the handler sees only whole names.
char privateCopies[kMostCopies][PATH_MAX];
volatile sig_atomic_t privateCopyCount = 0;

// Removes the private copies, files first (unlink) and a directory after them (rmdir, once its
// files are gone), then ends the process as the signal does.
void RemovePrivateCopiesAndEnd(int signal) {
  for (sig_atomic_t i = privateCopyCount; i-- > 0;)
    if (unlink(privateCopies[i]) != 0) rmdir(privateCopies[i]);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

void LetTheWriteFail(int) {}

// Runs make with the termination signals held back, so that what it makes is entered among the
// private copies before a signal can end the process.
void WithEndingSignalsHeld(const std::function<void()> &make) {
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, &previous);
  make();
  const int madeError = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = madeError;
}

}  // namespace

void GuardPrivateCopies() {
  struct sigaction ending = {};
  ending.sa_handler = RemovePrivateCopiesAndEnd;
  for (int signal : kEndingSignals) sigaddset(&ending.sa_mask, signal);
  for (int signal : kEndingSignals) sigaction(signal, &ending, nullptr);
  struct sigaction fileSize = {};
  fileSize.sa_handler = LetTheWriteFail;
  sigaction(SIGXFSZ, &fileSize, nullptr);
}

bool AddPrivateCopy(const std::string &path) {
  const sig_atomic_t count = privateCopyCount;
  if (count >= kMostCopies || path.size() >= PATH_MAX) return false;
  std::snprintf(privateCopies[count], PATH_MAX, "%s", path.c_str());
  privateCopyCount = count + 1;
  return true;
}

int CreatePrivateCopy(const std::string &path, mode_t mode) {
  int fd = -1;
  WithEndingSignalsHeld([&] {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 && !AddPrivateCopy(path)) {
      unlink(path.c_str());
      close(fd);
      fd = -1;
      errno = ENOBUFS;
    }
  });
  return fd;
}

std::string CreatePrivateDirectory(const std::string &pattern) {
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  bool made = false;
  WithEndingSignalsHeld([&] {
    if (!mkdtemp(name.data())) return;
    made = AddPrivateCopy(name.data());
    if (!made) {
      rmdir(name.data());
      errno = ENOBUFS;
    }
  });
  return made ? std::string(name.data()) : std::string();
}

void WaitAsASlowArchive(const char *variable) {
  if (const char *delay = std::getenv(variable))
    usleep(static_cast<useconds_t>(std::atof(delay) * 1e6));
}
