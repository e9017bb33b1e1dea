// The engine's report: the batch report writes each message and a newline on standard output
// and answers every question yes without showing it; an installed report takes every call
// until it is taken out again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_report.h"

namespace {

// A report that records what the engine asked of it.
class RecordingReport : public EngineReport {
 public:
  explicit RecordingReport(std::vector<std::string> *calls) : calls_(calls) {}
  void ShowMessage(int type, const char *title, const std::string &text) override {
    calls_->push_back(std::to_string(type) + "|" + title + "|" + text);
  }
  bool AskYesNo(const std::string &question) override {
    calls_->push_back("?" + question);
    return false;
  }

 private:
  std::vector<std::string> *calls_;
};

TEST(EngineReport, BatchWritesMessagesOnStandardOutputAndAnswersYes) {
  testing::internal::CaptureStdout();
  CurrentEngineReport().ShowMessage(ENGINE_PLAIN_MESSAGE, "Status",
                                    "The file /tmp/A.CSV has been generated.");
  const bool answer = CurrentEngineReport().AskYesNo("Overwrite the file /tmp/A.CSV? ");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "The file /tmp/A.CSV has been generated.\n");
  EXPECT_TRUE(answer);
}

TEST(EngineReport, InstalledReportTakesEveryCallUntilTakenOut) {
  std::vector<std::string> calls;
  EXPECT_EQ(InstallEngineReport(std::make_unique<RecordingReport>(&calls)), nullptr);
  testing::internal::CaptureStdout();
  CurrentEngineReport().ShowMessage(ENGINE_PLAIN_MESSAGE, "User Beware", "No data.");
  EXPECT_FALSE(CurrentEngineReport().AskYesNo("Overwrite the file A.CSV? "));
  std::unique_ptr<EngineReport> previous = InstallEngineReport(nullptr);
  CurrentEngineReport().ShowMessage(ENGINE_ERROR_MESSAGE, "Error", "batch again");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "batch again\n");
  EXPECT_NE(previous, nullptr);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"3|User Beware|No data.", "?Overwrite the file A.CSV? "}));
}

}  // namespace
