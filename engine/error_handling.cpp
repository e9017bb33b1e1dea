// How a conversion ends on a status it does not accept: the warning goes by, a fatal code
// cleans up the conversion and is then thrown to the window or ends a batch run.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "catalogue/db/db.h"
#include "catalogue/db/lock_wait.h"
#include "catalogue/promote/promote.h"
#include "engine/engine_error.h"
#include "engine/job.h"

int ZOLKtoPDSdata::processErrorCode(int code, int freeMemory) {
  // A step whose catalogue statement gave up a lock that another process holds failed because
  // of that lock: it is named as the failure, not what the step made of the failed look-up
  // (such as a KEBO answer for a source whose names could not be read).
  if (code != Z2P_QVT_RATE_WARNING && CatalogueLockGivenUp()) code = DB_LOCK_GIVEN_UP;
  // A span found without rows after a listing's mirror gave up a lock and nobody else answered
  // for the span lacks them because of the lock: "No data found" would tell the user there are
  // none. A lock given up anywhere else, or a span answered after it, says nothing of the rows.
  if (code == Z2P_NOTHING_CATALOGUED && CatalogueDataLockedOut()) code = DB_LOCK_GIVEN_UP;
  return processError(
      std::make_unique<ZOLKtoPDSerror>(static_cast<int16_t>(code), fileName_.c_str()), freeMemory);
}

bool ZOLKtoPDSdata::CatalogueDataLockedOut() const {
  for (const std::unique_ptr<Promote> &promote : promoteLists_)
    if (promote->CatalogueDataLockedOut()) return true;
  return false;
}

void ZOLKtoPDSdata::processWriteError(int code, int error) {
  processError(ZOLKtoPDSerror::WriteFailure(static_cast<int16_t>(code), fileName_.c_str(), error),
               1);
}

void ZOLKtoPDSdata::processErrorText(int code, const std::string &text) {
  processError(ZOLKtoPDSerror::WithText(static_cast<int16_t>(code), fileName_.c_str(), text), 1);
}

int ZOLKtoPDSdata::processError(std::unique_ptr<ZOLKtoPDSerror> error, int freeMemory) {
  if (error->getErrorStatus() == 0) return 0;

  fileAttData_->RemoveCreatedProductFiles();
  if (freeMemory) free_process_memory();
  DemoteData();
  ResetDataList();

  if (interactive_) throw error.release();
  std::fputs(error->getErrorString(), stdout);
  std::fflush(stdout);
  error.reset();
  std::exit(-1);
}
