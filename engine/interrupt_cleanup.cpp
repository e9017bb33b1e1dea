// Removing watched files from a signal handler: the paths are kept in fixed buffers, so that the
// cleanup only reads memory and calls unlink.
#include "engine/interrupt_cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>

#include "catalogue/util/termination_signals.h"

namespace {

struct Slot {
  volatile sig_atomic_t watched;
  char path[PATH_MAX];
};

Slot slots[Z2P_INTERRUPT_SLOTS];
volatile pid_t owner = 0;  // the process that watches

void RemoveWatchedFiles() {
  if (getpid() != owner) return;
  for (const Slot &slot : slots)
    if (slot.watched) unlink(slot.path);
}

using Handler = TerminationHandler<RemoveWatchedFiles>;

}  // namespace

void Z2P_remove_on_interrupt(int slot, const std::string &path) {
  if (slot < 0 || slot >= Z2P_INTERRUPT_SLOTS) return;
  const TerminationSignalsHeld held;
  Slot &watched = slots[slot];
  watched.watched = 0;
  if (!path.empty() && path.size() < sizeof watched.path) {
    std::memcpy(watched.path, path.c_str(), path.size() + 1);
    watched.watched = 1;
  }
  bool any = false;
  for (const Slot &each : slots) any = any || each.watched;
  if (any) owner = getpid();
  if (any && !Handler::Installed())
    Handler::Install();
  else if (!any && Handler::Installed())
    Handler::Uninstall();
}
