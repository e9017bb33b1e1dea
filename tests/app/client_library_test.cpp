// The MySQL client library, through the real program on the sample installation: it is loaded
// only by a run over the MySQL catalogue (with the TLS and compression libraries below it),
// never by -version nor a conversion over the dBase or SQLite catalogue that asks no remote
// catalogue (the sample's catalogues hold their jobs' rows), as the dynamic loader reports with
// LD_DEBUG=files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/loaded_objects.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tools/fixtures/mariadb_test_server.h"

namespace e2e {
namespace {

// The client library and the libraries it needs.
const char kClientLibraries[] = R"(lib(mariadb|ssl|crypto|z)\.so)";

TEST(MySqlClientLibrary, OnlyARunOverTheMySqlCatalogueLoadsIt) {
  SampleSetup sample;
  TestServerLogin local;
  std::string problem;
  ASSERT_TRUE(ReadTestServerLogin(TestServer::Local, &local, &problem)) << problem;

  const struct Case {
    const char *backEnd;  // ORMAK_DB_TYPE; "" the dBase catalogue
    std::vector<std::string> arguments;
    bool client;
  } cases[] = {
      {"", {"-version"}, false},
      {"", {"-FName", "elec"}, false},
      {"SQLite", {"-FName", "elec"}, false},
      // The catalogue server holds no catalogue of the sample, which -version does not read.
      {"MySQL", {"-version"}, true},
  };
  for (const Case &c : cases) {
    const std::string what = std::string(*c.backEnd ? c.backEnd : "dBase") + " " + c.arguments[0];
    RunEnvironment env = sample.Environment(c.backEnd);
    env["LD_DEBUG"] = "files";
    env["MYSQL_UNIX_PORT"] = local.socket;
    const RunResult run = RunProgram(sample.Home() / "work", sample.root(), c.arguments, env);
    EXPECT_EQ(run.status, 0) << what << "\n" << run.out;
    const std::vector<std::string> objects = LoadedObjects(run.err);
    ASSERT_FALSE(objects.empty()) << what << "\n" << run.err;
    const std::vector<std::string> client = ObjectsNamed(objects, kClientLibraries);
    if (!c.client) {
      EXPECT_TRUE(client.empty()) << what << ": " << testing::PrintToString(client);
      continue;
    }
    for (const char *library : {R"(libmariadb\.so)", R"(libssl\.so)", R"(libcrypto\.so)"})
      EXPECT_EQ(ObjectsNamed(client, library).size(), 1u) << what << ": " << library << "\n"
                                                          << testing::PrintToString(client);
  }
  EXPECT_NE(FileText(sample.Home() / "work" / "ELEC20040070000E_FLUS01.CSV"), "");
}

}  // namespace
}  // namespace e2e
