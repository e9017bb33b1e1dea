// WindowReport: the engine's report in the window. The engine's messages ("Status", "User
// Beware", a failed continued conversion) become message dialogs and its overwrite question the
// modal "Query?" dialog, all over the application's "topLevelShell".
#pragma once
#include <X11/Intrinsic.h>

#include <memory>
#include <string>

#include "engine/engine_report.h"

class WindowReport : public EngineReport {
 public:
  // Dialogs go over shell ("topLevelShell").
  explicit WindowReport(Widget shell) : shell_(shell) {}

  // A dialog of the type (its Motif dialog type) titled title showing text, with OK only.
  void ShowMessage(int type, const char *title, const std::string &text) override;
  // AskUser: true for Yes.
  bool AskYesNo(const std::string &question) override;

 private:
  Widget shell_;
};

// Makes a WindowReport over shell the engine's report for its life, and puts the report that was
// in force before back when it ends.
class ScopedWindowReport {
 public:
  explicit ScopedWindowReport(Widget shell);
  ~ScopedWindowReport();
  ScopedWindowReport(const ScopedWindowReport &) = delete;
  ScopedWindowReport &operator=(const ScopedWindowReport &) = delete;

 private:
  std::unique_ptr<EngineReport> previous_;
};
