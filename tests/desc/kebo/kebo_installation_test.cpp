// ReadKebo over a real installation: the configuration hierarchy names the data key, HOME is
// the home directory, and the instrument writer puts the KEBO file where the cache looks.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_read.h"
#include "desc/kebo/kebo_cache.h"
#include "tests/desc/kebo/kebo_test_support.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/test_installation_writer.h"

namespace {

using namespace zolk::fixtures;

// The fixture writes the single chain SPACE/M1/E1/INS/RICH1, reloads configuration and catalogue
// from it, clears the cache, and points HOME at root_/home for the fixture's life.
class KeboRealInstallationTest : public testing::Test {
 protected:
  void SetUp() override {
    Installation installation;
    installation.writeOrmakCfg = false;
    installation.projects = {Chain({"SPACE", "M1", "E1", "INS", "RICH1"})};
    WriteInstallation(root_.path(), installation);
    CfgResetForTests();
    CfgInit();
    dbInitialize();
    KeboCacheReset();
  }
  void TearDown() override { KeboCacheReset(); }

  ScratchDir root_;
  std::string home_ = (root_ / "home").string();
  InstallationEnvironment environment_{root_.path()};
  ScopedEnv home_env_{"HOME", home_.c_str()};
};

TEST_F(KeboRealInstallationTest, AnswersFromTheWrittenInstrument) {
  // The instrument writer places RICH1's KEBO file under home_, where the cache searches for it.
  WriteKeboInstrument(home_, kebo_test::RichInstrument());
  const DataKey key = dbGetDataKey("SPACE", "M1", "E1", "INS", "RICH1");
  // A key of 0 would mean the catalogue does not know the chain.
  ASSERT_NE(key, 0u);
  char name[16];
  // Sensor index 2 of RichInstrument is named "He++"; the 16-byte buffer holds that name with its
  // terminator.
  EXPECT_EQ(ReadKebo(key, "", KDT_SENSOR, 2, 0, KW_NAME, name, sizeof name), 1);
  EXPECT_STREQ(name, "He++");
  int count = 0;
  // The group-sensor-count query at index 1 answers 2.
  EXPECT_EQ(ReadKebo(key, "", 0, 1, 0, KW_GROUP_NUM_SENSORS, &count, sizeof count), 1);
  EXPECT_EQ(count, 2);
  // The current path matching the writer's path shows that the answers came from the written file.
  EXPECT_EQ(std::string(KeboCurrentPath()), KeboInstrumentPath(home_, "RICH1"));
}

}  // namespace
