// Program entry of ZOLKtoPDS: reads the installation's configuration, opens the data catalogue,
// keeps the program's path, and then runs the window (no argument) or one batch conversion.
// The window lives in the window module, loaded only here, so a batch run maps no X library.
#include <memory>
#include <string>

#include "app/window_loader.h"
#include "blocks/arg_info.h"
#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "catalogue/util/termination_signals.h"
#include "engine/batch_setup.h"
#include "engine/conversion.h"
#include "engine/job.h"
#include "engine/program_path.h"

namespace {

// Exit status of a batch run whose own product is complete but whose continued conversion
// failed.
const int kContinuedRunFailed = 4;

// One batch conversion of the job the command line names.
int RunBatch(int argc, char **argv) {
  ArgInfo *args = ArgInfoCreate(&argc, argv);
  int status = 0;
  {
    auto job = std::make_unique<ZOLKtoPDSdata>();
    Z2P_batch_setup(args, job.get());
    if (create_PDS_data(job.get()) != 1) status = kContinuedRunFailed;
  }
  ArgInfoDestroy(args);
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  // A product file that reaches the file-size limit fails its write, which the conversion
  // reports with its status, as for a full disk.
  TakeFileSizeLimitAsWriteError();
  // Run as pid 1 (a container without an init process), a termination signal would otherwise
  // be dropped, in either mode.
  EndOnTerminationSignalsAsPidOne();
  CfgInit();
  // Started without arguments, from a desktop perhaps, the user may never see standard error:
  // a setting refused before the window opens is shown in a dialog as well.
  if (argc == 1)
    dbShowRefusedSettingWith(
        [argc, argv](const std::string &message) { ShowRefusalInWindow(argc, argv, message); });
  dbInitialize();
  programPath = argv[0];
  if (argc == 1) RunWindowModule(argc, argv);
  return RunBatch(argc, argv);
}
