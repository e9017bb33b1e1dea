// How the conversion engine talks to the user: one small seam through which it shows a message
// and asks a yes/no question. Batch runs and engine tests use the batch report (standard
// output, every question answered yes), so they never open a display; the window installs its
// own report (a message dialog or the question dialog over "topLevelShell") at start-up.
#pragma once

#include <memory>
#include <string>

// The kinds of message, as Motif's dialog types.
enum EngineMessageType {
  ENGINE_ERROR_MESSAGE = 1,
  ENGINE_INFORMATION_MESSAGE = 2,
  ENGINE_PLAIN_MESSAGE = 3,  // the engine's "Status" and "User Beware" messages
};

class EngineReport {
 public:
  virtual ~EngineReport() = default;
  // Shows text as a message of the given type (EngineMessageType) titled title.
  virtual void ShowMessage(int type, const char *title, const std::string &text) = 0;
  // Asks question; true for yes, false for no or when the question was closed otherwise.
  virtual bool AskYesNo(const std::string &question) = 0;
};

// The report of a batch run: the text and a newline on standard output (flushed at once, so
// the lines keep their order with those of a continued conversion sharing the output); every
// question is answered yes without being shown.
class BatchReport : public EngineReport {
 public:
  void ShowMessage(int type, const char *title, const std::string &text) override;
  bool AskYesNo(const std::string &question) override;
};

// The report the engine uses: the one installed, or a batch report when none is.
EngineReport &CurrentEngineReport();

// Makes report the engine's report for the rest of the process (null: the batch report again)
// and answers the one installed before (null when that was the batch report).
std::unique_ptr<EngineReport> InstallEngineReport(std::unique_ptr<EngineReport> report);
