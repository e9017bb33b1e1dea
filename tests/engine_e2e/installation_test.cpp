// What a conversion does with its installation: off-line files fetched through the fetch
// program and removed afterwards, and a guest installation's notices and removal jobs.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/conversion_installation.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

TEST(Installation, OffLineFilesAreFetchedThroughGulvaneAndRemovedAfterwards) {
  Installation installation;
  // The three records asked for here come back as the three table rows checked at the end.
  Source source = RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000);
  source.offline = true;
  installation.Write(source);
  const RunResult run = installation.Convert("fetch.Z2P", ShortJob());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("The file ABC20040050300E_FLUS01.CSV has been generated."),
            std::string::npos)
      << run.out;
  // Only log records whose first field is "Gulvane" count; the third field of each is kept in log
  // order, so a missing, extra or reordered call breaks the comparison.
  std::vector<std::string> kinds;
  for (const auto &record : installation.LogRecords())
    if (record.at(0) == "Gulvane") kinds.push_back(record.at(2));
  const std::vector<std::string> expected = {"V", "H", "D"};
  EXPECT_EQ(kinds, expected);
  EXPECT_TRUE(fs::is_empty(installation.Archive()));  // demoted at the end
  EXPECT_EQ(TableRows(installation.WorkFile("ABC20040050300E_FLUS01.CSV")).size(), 3u);
}

TEST(Installation, AGuestInstallationQueuesTheProductsRemoval) {
  Installation installation;
  installation.Write(RegularSource(SourceOptions{}, 2, Msec(3, 0), 60000));
  // The temporary stream creates the empty file and closes it at once: only its presence makes the
  // run a guest one.
  std::ofstream(installation.Home() / ".guest");
  const RunResult run = installation.Convert("guest.Z2P", ShortJob());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "Upon program completion, the newly created ABC20040050300E_FLUS01.CSV file will be "
            "available for 30 minutes before it will be removed.\n"
            "The file ABC20040050300E_FLUS01.CSV is being scheduled for removal.\n");
  // Scheduling calls and job texts are kept together in log order, so each job must follow its own
  // "at now + 30 minutes", table first and label second.
  std::vector<std::vector<std::string>> at;
  for (const auto &record : installation.LogRecords())
    if (record.at(0) == "at" || record.at(0) == "at-job") at.push_back(record);
  const std::vector<std::vector<std::string>> expected = {
      {"at", "now", "+", "30", "minutes"},
      {"at-job", "unlink 'ABC20040050300E_FLUS01.CSV'\n"},
      {"at", "now", "+", "30", "minutes"},
      {"at-job", "unlink 'ABC20040050300E_FLUS01.LBL'\n"}};
  EXPECT_EQ(at, expected);
  // The jobs name the product's own files, which are there (no temporary file is left).
  EXPECT_EQ(NamesIn(installation.Work()),
            (std::set<std::string>{"guest.Z2P", "ABC20040050300E_FLUS01.CSV",
                                   "ABC20040050300E_FLUS01.LBL"}));
}

}  // namespace
}  // namespace e2e
