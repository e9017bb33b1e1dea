// The promotion library's termination handler (see termination.h). Its cleanup only reads
// fixed records, and calls the system calls of EndFetchSupervisor and SharedFile::EndAllUses.
#include "catalogue/promote/termination.h"

#include <unistd.h>

#include "catalogue/promote/fetch_supervisor.h"
#include "catalogue/promote/shared_file.h"
#include "catalogue/util/termination_signals.h"

namespace {

int watches = 0;
volatile pid_t owner = 0;            // the process that installed the handler
volatile pid_t fetchSupervisor = 0;  // the supervisor of the running fetch command
volatile int fetchReport = -1;       // and the reading end of its report

void EndFetchAndUses() {
  if (getpid() != owner) return;
  if (fetchSupervisor > 0) {
    EndFetchSupervisor(fetchSupervisor, fetchReport);
    fetchSupervisor = 0;
  }
  SharedFile::EndAllUses();
}

using Handler = TerminationHandler<EndFetchAndUses>;

}  // namespace

PromoteTerminationWatch::PromoteTerminationWatch() {
  const TerminationSignalsHeld held;
  if (watches++ == 0) {
    owner = getpid();
    Handler::Install();
  }
}

PromoteTerminationWatch::~PromoteTerminationWatch() {
  const TerminationSignalsHeld held;
  if (--watches == 0) Handler::Uninstall();
}

void PromoteWatchFetch(pid_t supervisor, int report) {
  fetchSupervisor = supervisor;
  fetchReport = report;
}
