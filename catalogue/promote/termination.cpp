// The promotion library's termination handler (see termination.h). Its cleanup only reads
// fixed records, and calls kill, waitpid and the file calls of SharedFile::EndAllUses.
#include "catalogue/promote/termination.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "catalogue/promote/shared_file.h"
#include "catalogue/util/termination_signals.h"

namespace {

int watches = 0;
volatile pid_t owner = 0;       // the process that installed the handler
volatile pid_t fetchGroup = 0;  // the running fetch program's process group

void EndFetchAndUses() {
  if (getpid() != owner) return;
  if (fetchGroup > 0) {
    kill(-fetchGroup, SIGKILL);
    while (waitpid(fetchGroup, nullptr, 0) < 0 && errno == EINTR) {
    }
    fetchGroup = 0;
  }
  SharedFile::EndAllUses();
}

using Handler = TerminationHandler<EndFetchAndUses>;

}  // namespace

PromoteTerminationWatch::PromoteTerminationWatch() {
  const TerminationSignalsHeld held;
  if (watches++ == 0 && !Handler::Installed()) {
    Handler::Install();
    owner = getpid();
  }
}

PromoteTerminationWatch::~PromoteTerminationWatch() {
  const TerminationSignalsHeld held;
  if (--watches == 0 && Handler::Installed()) Handler::Uninstall();
}

void PromoteWatchFetch(pid_t group) { fetchGroup = group; }
