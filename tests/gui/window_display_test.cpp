// A conversion from the main window whose status display takes no connection (its port, named
// by the port file, has a listener with a full queue, as any local user may open): the
// conversion waits for the display no longer than the display link's bound, goes on without it
// and writes the products a batch run writes. The window runs in a child process (as the
// program builds it), so that a conversion that hangs can be ended.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/util/userinfo.h"
#include "gui/main_window.h"
#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/product.h"
#include "tests/gui/main_window_stage.h"
#include "tests/gui/window_steps.h"
#include "tests/support/processes.h"
#include "tests/support/window_harness.h"
#include "tools/standins/listener.h"

namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

const char kTable[] = "ABC20040050300E_FLUS01.CSV";
const char kLabel[] = "ABC20040050300E_FLUS01.LBL";
// Far above the 22 seconds the display link may wait and the short conversion, even under
// valgrind on a loaded machine: a guard against a conversion that hangs, no measure of speed.
const auto kHangGuard = std::chrono::seconds(180);

// Exit statuses of the child.
enum { kGenerated = 0, kNoWindow = 10, kNoJob, kNotGenerated };

// In the child: the main window over installation, the job display.Z2P opened and Create PDS
// File pressed. Answers kGenerated when the "Status" dialog says that the table was written.
int ConvertInTheWindow(const e2e::Installation &installation) {
  guitest::UseInstallation(installation.Environment(), installation.Work());
  Widget shell = window_test::MakeTopLevelShell();
  auto *window = new ZOLKtoPDS_form("ZOLKtoPDS_form");
  window->create(shell);
  window->manage();
  int result = kNoWindow;
  if (window_test::ShowShell(shell)) {
    result = kNoJob;
    if (window->getDataPtrs()->Open("display.Z2P") == 1) {
      window_test::Press(window_test::FindWidget(window->baseWidget(), "*do_Button"));
      const std::string said = guitest::TakeMessage("Status");
      result = said == std::string("The file ") + kTable + " has been generated." ? kGenerated
                                                                                  : kNotGenerated;
    }
  }
  delete window;
  XtDestroyWidget(shell);
  window_test::Pump();
  return result;
}

TEST(WindowStatusDisplay, ADisplayPortThatTakesNoConnectionDelaysTheConversionOnly) {
  e2e::Installation installation;
  Source source = RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000);
  source.offline = true;  // fetched: the promotion reports to the status display
  installation.Write(source);
  WriteJobFile(installation.Work() / "display.Z2P", e2e::ShortJob());
  const FullListener full(0);
  ASSERT_NE(full.Port(), 0);
  std::ofstream(installation.Temp() / (std::string(GetUserName()) + ".NamedPipe"))
      << full.Port() << "\n";

  int report = -1;
  const pid_t child =
      installation.StartInChild([&](int) { return ConvertInTheWindow(installation); }, &report);
  ASSERT_GE(child, 0);
  close(report);
  int status = 0;
  ASSERT_TRUE(process_test::WaitForChildEnd(child, &status, kHangGuard))
      << "the display holds the conversion\n"
      << installation.Output();
  const std::string output = installation.Output();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kGenerated) << status << "\n" << output;
  EXPECT_NE(output.find("Attempt 1 failed...\n"), std::string::npos) << output;
  EXPECT_NE(output.find("The status display took no connection within 22 seconds"),
            std::string::npos)
      << output;

  // The products are whole: those of a batch run of the same job, which has no display.
  const std::string table = e2e::FileText(installation.Work() / kTable);
  const std::string label = e2e::FileText(installation.Work() / kLabel);
  fs::remove(installation.Work() / kTable);
  fs::remove(installation.Work() / kLabel);
  const e2e::RunResult run = installation.RunProgram({"-FName", "display"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(table, e2e::FileText(installation.Work() / kTable));
  EXPECT_EQ(e2e::MaskCreationTime(label),
            e2e::MaskCreationTime(e2e::FileText(installation.Work() / kLabel)));
}

}  // namespace
