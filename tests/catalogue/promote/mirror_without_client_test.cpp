// The catalogue mirror in a program whose MySQL client library cannot be loaded (this test
// program looks for it where there is none): the mirror fails as when the remote catalogue
// does not answer, with the dynamic loader's reason, and the meta fetch program runs instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/promote/promote.h"
#include "tests/catalogue/promote/harness.h"
#include "tests/catalogue/promote/installation.h"
#include "tests/catalogue/promote/sql_installation.h"

namespace fs = std::filesystem;
using namespace promotetest;

namespace {

TEST(MirrorWithoutClient, FailsAsARemoteThatDoesNotAnswerAndTheMetaFetchProgramRuns) {
  Install();
  zolk::fixtures::SqlCatalogue local;
  local.hierarchy = {SourceRow("MIR", "MA")};
  UseLocal(Engine::SQLite, local);

  auto job = Job({Key("MIR", "MA")});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int count = job->BuildDBList(LIST_HEADER | LIST_DATA, FILE_OFFLINE, 1000);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();

  std::vector<std::string> listed;
  for (int i = 0; i < count; ++i)
    listed.push_back(
        fs::path(job->GetEntry(static_cast<unsigned>(i))->GetFName()).filename().string());
  EXPECT_EQ((std::vector<std::string>{"MA20040050130H", "MA20040050130D"}), listed);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Ostrel", "127.0.0.1", "2004:005:01:30:00",
                                                    "2004:005:01:45:00", "SPACE", "M1", "E1", "MIR",
                                                    "MA"}}),
            harness::ReadCalls(CallLog()));
  const std::string failure =
      "MirrorDatabase::MirrorDatabase(): mysql_real_connect - cannot load the MySQL client "
      "library " CLIENT_STAND_IN ": " CLIENT_STAND_IN
      ": cannot open shared object file: No such file or directory\n";
  EXPECT_NE(std::string::npos, out.find(failure)) << out;
  EXPECT_NE(std::string::npos, err.find("PromoteMetaForSource_MySQL() Error: MirrorDatabase::"
                                        "RemoteExecute() - Database not connected\n"))
      << err;
}

}  // namespace
