// The engine's report in force and the batch report.
#include "engine/engine_report.h"

#include <cstdio>

namespace {

BatchReport batchReport;
// Null while the batch report answers; CurrentEngineReport falls back to batchReport then.
std::unique_ptr<EngineReport> installedReport;

}  // namespace

void BatchReport::ShowMessage(int, const char *, const std::string &text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

bool BatchReport::AskYesNo(const std::string &) { return true; }

EngineReport &CurrentEngineReport() {
  if (installedReport) return *installedReport;
  return batchReport;
}

std::unique_ptr<EngineReport> InstallEngineReport(std::unique_ptr<EngineReport> report) {
  // The swap leaves the previously installed report in the parameter, so returning it hands that
  // one back to the caller, null when the batch report was in force.
  installedReport.swap(report);
  return report;
}
