// The sample installation written by the sample writer reads cleanly through CfgInit.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/util/environment.h"
#include "tools/fixtures/sample_installation.h"
#include "tools/fixtures/test_installation_writer.h"

using namespace zolk::fixtures;

namespace {

// Writes the sample installation under a scratch home and points the installation environment at
// it. It then checks that CfgInit prints nothing and that paths and the data variable resolve
// under that home.
TEST(SampleInstallation, ReadsWithoutMessages) {
  ScratchDir dir;
  const std::string home = (dir.path() / "sample").string();
  WriteSampleInstallation(home);
  InstallationEnvironment environment(home);
  // The reset before CfgInit makes it read this home rather than state left by earlier tests; the
  // reset at the end gives later tests the same clean start.
  CfgResetForTests();
  testing::internal::CaptureStderr();
  CfgInit();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The five level names are ended by nullptr.
  StrHierNode *source =
      SourceByStr(CfgProjects(), "DEMO", "ORBITER", "PLASMA", "ESA", "ELEC", nullptr);
  ASSERT_NE(source, nullptr);
  // The expected texts show PostTimePath under the archive built from the first four level names,
  // and KeboPath under the kebo directory with the last name alone.
  EXPECT_EQ(std::string(CfgPath(source, "PostTimePath", 4)),
            home + "/data/archive/DEMO/ORBITER/PLASMA/ESA");
  EXPECT_EQ(std::string(CfgPath(source, "KeboPath", 4)), home + "/data/kebo/ELEC");
  EXPECT_EQ(std::string(DbfFile(source)),
            home + "/data/catalogue/DEMO/ORBITER/PLASMA/Database/ESA");
  EXPECT_EQ(std::string(GetEnv("ORMAK_DATA")), home + "/data");
  CfgResetForTests();
}

}  // namespace
