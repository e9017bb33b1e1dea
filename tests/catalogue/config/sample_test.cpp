// The sample installation written by zolk_make_sample reads cleanly through CfgInit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/util/environment.h"
#include "tools/fixtures/scratch_dir.h"

using namespace zolk::fixtures;

namespace {

TEST(SampleInstallation, ReadsWithoutMessages)
{
    ScratchDir dir;
    const char *binaryDir = std::getenv("ZOLK_BINARY_DIR");
    ASSERT_NE(binaryDir, nullptr) << "ZOLK_BINARY_DIR is set by ctest";
    std::string maker = std::string(binaryDir) + "/tools/fixtures/zolk_make_sample";
    std::string home = (dir / "sample").string();
    ASSERT_EQ(std::system((maker + " '" + home + "'").c_str()), 0);
    ScopedEnv ormakHome("ORMAK_HOME", home.c_str());
    ScopedEnv ormakConfig("ORMAK_CONFIG", nullptr);
    CfgResetForTests();
    testing::internal::CaptureStderr();
    CfgInit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    StrHierNode *source = SourceByStr(CfgProjects(), "DEMO", "ORBITER", "PLASMA", "ESA", "ELEC", nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(std::string(CfgPath(source, "PostTimePath", 4)), home + "/data/archive/DEMO/ORBITER/PLASMA/ESA");
    EXPECT_EQ(std::string(CfgPath(source, "KeboPath", 4)), home + "/data/kebo/ELEC");
    EXPECT_EQ(std::string(DbfFile(source)), home + "/data/catalogue/DEMO/ORBITER/PLASMA/Database/ESA");
    EXPECT_EQ(std::string(GetEnv("ORMAK_DATA")), home + "/data");
    CfgResetForTests();
}

} // namespace
