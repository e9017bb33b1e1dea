// Messages at the end of a product and its scheduled removal on a guest installation.
#include "engine/product_removal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "catalogue/util/textutil.h"
#include "catalogue/util/userinfo.h"
#include "engine/child_process.h"
#include "engine/engine_report.h"
#include "engine/job.h"
#include "engine/product_name.h"

namespace {

const char kTableExtension[] = ".CSV";

// The home directory holds ".guest"; an unknown home directory is an ordinary installation.
bool GuestInstallation() {
  const char *home = GetHomeDirectory();
  return home && access((std::string(home) + "/.guest").c_str(), F_OK) == 0;
}

// Queues an `at` job that unlinks path in 30 minutes; reports on standard error when `at` fails.
void ScheduleUnlink(const std::string &path) {
  const int status =
      Z2P_run_program({"at", "now", "+", "30", "minutes"}, "unlink " + ShellQuoted(path) + "\n");
  if (status != 0)
    std::fprintf(stderr, "Cannot schedule the removal of %s with at.\n", path.c_str());
}

}  // namespace

void Z2P_remove_file(ZOLKtoPDSdata *job, int final) {
  if (!job->getRemoveFileFlag()) return;
  std::string table = job->getFormatFileName();
  if (table.find(kTableExtension) == std::string::npos) table += kTableExtension;
  const bool guest = GuestInstallation();
  EngineReport &report = CurrentEngineReport();
  if (!final) {
    if (guest && !job->getInteractive())
      report.ShowMessage(ENGINE_PLAIN_MESSAGE, "User Beware",
                         "Upon program completion, the newly created " + table +
                             " file will be available for 30 minutes before it will be removed.");
    return;
  }
  if (!guest) {
    report.ShowMessage(ENGINE_PLAIN_MESSAGE, "Status",
                       "The file " + table + " has been generated.");
    return;
  }
  if (job->getInteractive())
    report.ShowMessage(ENGINE_PLAIN_MESSAGE, "User Beware",
                       "The file " + table +
                           " is being scheduled for removal in 30 minutes.  Move the file or the "
                           "file will be lost.");
  else
    report.ShowMessage(ENGINE_PLAIN_MESSAGE, "User Beware",
                       "The file " + table + " is being scheduled for removal.");
  ScheduleUnlink(table);
  ScheduleUnlink(Z2P_label_path(table));
}
