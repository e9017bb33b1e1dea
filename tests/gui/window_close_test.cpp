// The main window closed through the window manager (WM_DELETE_WINDOW on its "topLevelShell") in
// the middle of a conversion that fetches its files: while the "Overwrite the file ...?"
// question is open, and during the fetch before it (the close then waits in the X queue until
// the question's event loop takes it). The process ends with exit status 0, as at any close,
// and the archive is as it was: the fetched files, their marks and lock files are gone, and no
// fetch program is left; the older product stays. Each case runs in a child process built as
// the program builds its window (EndProcessWithMainShell), with its own connection to the X
// server.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "gui/main_window.h"
#include "tests/engine_e2e/conversion_installation.h"
#include "tests/gui/main_window_stage.h"
#include "tests/support/window_harness.h"

namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

const char kTable[] = "ABC20040050300E_FLUS01.CSV";

enum class Moment { AtTheQuestion, DuringTheFetch };
// Exit statuses of a child that was not ended by the close.
enum { kNotEnded = 10, kNoWindow, kNoJob };

// Timer procedure: closes the main window (shell) once the question shows, else looks again.
void CloseWhenAsked(XtPointer shell, XtIntervalId *) {
  if (window_test::FindShownShell("Query?"))
    window_test::SendWindowClose(XtWindow(static_cast<Widget>(shell)));
  else
    XtAppAddTimeOut(window_test::App(), 10, CloseWhenAsked, shell);
}

// In the child: the main window over installation, the job close.Z2P opened and Create PDS File
// pressed; the window is closed at moment (during the fetch by the parent, to which the shell's
// window goes through report). Answers why it did not end.
int ConvertAndClose(const e2e::Installation &installation, Moment moment, int report) {
  guitest::UseInstallation(installation.Environment({{"GULVANE_DELAY", "0.3"}}),
                           installation.Work());
  Widget shell = window_test::MakeTopLevelShell();
  auto *window = new ZOLKtoPDS_form("ZOLKtoPDS_form");
  window->create(shell);
  window->manage();
  if (!window_test::ShowShell(shell)) return kNoWindow;
  EndProcessWithMainShell(shell);
  if (window->getDataPtrs()->Open("close.Z2P") != 1) return kNoJob;
  if (moment == Moment::AtTheQuestion)
    XtAppAddTimeOut(window_test::App(), 10, CloseWhenAsked, shell);
  const Window id = XtWindow(shell);
  if (write(report, &id, sizeof id) != sizeof id) return kNoWindow;
  close(report);
  window_test::Press(window_test::FindWidget(window->baseWidget(), "*do_Button"));
  return kNotEnded;
}

TEST(WindowClose, AtAnyMomentOfAConversionLeavesTheArchiveAsItWas) {
  for (Moment moment : {Moment::AtTheQuestion, Moment::DuringTheFetch}) {
    SCOPED_TRACE(moment == Moment::AtTheQuestion ? "at the question" : "during the fetch");
    e2e::Installation installation;
    Source source = RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000);
    source.offline = true;
    installation.Write(source);
    WriteJobFile(installation.Work() / "close.Z2P", e2e::ShortJob());
    std::ofstream(installation.Work() / kTable) << "kept";
    const std::set<std::string> archive = e2e::NamesIn(installation.Archive());

    int report = -1;
    const pid_t child = installation.StartInChild(
        [&](int reportEnd) { return ConvertAndClose(installation, moment, reportEnd); }, &report);
    ASSERT_GE(child, 0);
    Window shell = 0;
    const bool shown = read(report, &shell, sizeof shell) == sizeof shell;
    close(report);
    if (shown && moment == Moment::DuringTheFetch && installation.WaitForPartialCopy(child)) {
      Display *display = XOpenDisplay(nullptr);
      ASSERT_NE(display, nullptr);
      window_test::SendWindowClose(display, shell);
      XCloseDisplay(display);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n"
                                                               << installation.Output();
    EXPECT_EQ(e2e::NamesIn(installation.Archive()), archive);
    EXPECT_EQ(e2e::FileText(installation.Work() / kTable), "kept");
    EXPECT_EQ(installation.PartialCopyWriters(), std::vector<pid_t>{});
  }
}

}  // namespace
