// The private copies of a fetch stand-in, removed by the termination signals' handler.
#include "tools/standins/private_copies.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace {

constexpr int kMostCopies = 4;
const int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Written before the count grows, so the handler sees only whole names.
char privateCopies[kMostCopies][PATH_MAX];
volatile sig_atomic_t privateCopyCount = 0;

void RemovePrivateCopiesAndEnd(int signal) {
  for (sig_atomic_t i = 0; i < privateCopyCount; ++i) unlink(privateCopies[i]);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

void LetTheWriteFail(int) {}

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
