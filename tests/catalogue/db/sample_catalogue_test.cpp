// The sample installation written by the sample writer answers catalogue look-ups.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/sample_installation.h"
#include "tools/fixtures/test_installation_writer.h"

using namespace zolk::fixtures;

namespace {

TEST(SampleCatalogue, FindsTheSampleFiles) {
  ScratchDir dir;
  const std::string home = (dir.path() / "sample").string();
  WriteSampleInstallation(home);
  InstallationEnvironment environment(home);
  // Clears any configuration already in the process, then reads it again and opens the catalogue
  // back end under the sample home set by the environment just made; the look-ups below depend on
  // this order.
  CfgResetForTests();
  CfgInit();
  dbInitialize();

  const DataKey key = dbGetDataKey("DEMO", "ORBITER", "PLASMA", "ESA", "ELEC");
  ASSERT_EQ(key, 8921217u);
  const std::string archive = home + "/data/archive/DEMO/ORBITER/PLASMA/ESA/";
  char path[DB_PATH_SIZE], dataPath[DB_PATH_SIZE];
  // Asks for 07:00 to 08:00 (7 × 3600000 ms) on 2004 day 7 as a header and data pair. It is
  // answered by the entry whose name carries 0600, so that entry begins at 06:00 and covers the
  // span.
  ASSERT_EQ(
      dbZOLKGetFile(key, 2004, 7, 7 * 3600000, 2004, 7, 8 * 3600000, _H_AND_D_, "", path, dataPath),
      1);
  EXPECT_EQ(std::string(path), archive + "ELEC20040070600H");
  EXPECT_EQ(std::string(dataPath), archive + "ELEC20040070600D");
  // The description is answered from an entry whose name carries day 001.
  ASSERT_EQ(dbZOLKGetFile(key, 2004, 7, 0, 2004, 7, 1000, _I_, "", path, dataPath), 1);
  EXPECT_EQ(std::string(path), archive + "ELEC20040010000I");
  // Nothing in the sample covers day 8, so the look-up fails rather than falling back to another
  // entry.
  EXPECT_EQ(dbZOLKGetFile(key, 2004, 8, 0, 2004, 8, 1000, _H_, "", path, dataPath), DB_NO_DATA);
  // Resets again so later tests do not run on this sample home's configuration.
  CfgResetForTests();
}

}  // namespace
