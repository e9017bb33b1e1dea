// The KEBO file cache over a real installation: the configuration hierarchy names the key's
// levels and its KeboPath, the home directory comes from HOME, and promotion finds nothing to
// fetch in an installation without catalogue files.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "desc/kebo/kebo_cache.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/kebo_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/test_installation_writer.h"

namespace {

using namespace zolk::fixtures;

// Each test writes a fresh installation under root_ with one SPACE:M1:E1:INS chain holding the
// virtual instruments ABC, ABD and ABE, then restarts configuration, catalogue and cache from it.
class KeboInstallationTest : public testing::Test {
 protected:
  void SetUp() override {
    Installation installation;
    installation.writeOrmakCfg = false;
    installation.projects = {
        {"SPACE", {{"M1", {{"E1", {{"INS", {{"ABC", {}}, {"ABD", {}}, {"ABE", {}}}}}}}}}}};
    // The global KeboPath points elsewhere, while the level entry for SPACE:M1:E1:INS points at
    // kebo_dir_; finding ABD in kebo_dir_ shows that the level's value wins.
    installation.db.items = {{"KeboPath", {(root_ / "elsewhere%").string()}}};
    installation.db.levels = {{"SPACE:M1:E1:INS", {{"KeboPath", {kebo_dir_ + "%"}}}}};
    WriteInstallation(root_.path(), installation);
    // The hierarchy is reread from the freshly written installation before the catalogue and the
    // cache start, so no state from an earlier test remains.
    CfgResetForTests();
    CfgInit();
    dbInitialize();
    KeboCacheReset();
  }
  void TearDown() override { KeboCacheReset(); }

  static DataKey Key(const char *vinst) { return dbGetDataKey("SPACE", "M1", "E1", "INS", vinst); }

  static void WriteKebo(const std::string &path, const std::string &vinst, int mark) {
    WriteKeboFile(path, {KeboBlockName(vinst), {IntField("mark", mark)}});
  }

  // The mark of vinst's loaded file, or the load's failure status.
  static int LoadMark(const char *vinst) {
    std::string name;
    // A negative slot is a load status and is passed back unchanged, so callers can compare it
    // with KEBO_LOAD_NOT_FOUND.
    int slot = ReloadKEBOandGetVirtual(Key(vinst), &name);
    if (slot < 0) return slot;
    EXPECT_EQ(name, vinst);
    DescValueNode *list = nullptr;
    // The field path is "v2_" plus the virtual name plus ".mark", matching the block written by
    // WriteKebo; an absent field answers -1.
    if (Find_Name(slot, ("v2_" + name + ".mark").c_str(), &list) == nullptr) return -1;
    int mark = list->value.i;
    FreeKeboVals(&list);
    return mark;
  }

  // Members initialise in declaration order, so root_ must come first: home_ and kebo_dir_ derive
  // from it, and home_env_ points HOME at home_ for the fixture's life.
  ScratchDir root_;
  std::string home_ = (root_ / "home").string();
  std::string kebo_dir_ = (root_ / "kebo").string();
  InstallationEnvironment environment_{root_.path()};
  ScopedEnv home_env_{"HOME", home_.c_str()};
};

TEST_F(KeboInstallationTest, FindsFilesByTheKeysNamesAndKeboPath) {
  // ABC exists only in the home tree under the key's level names, and ABD only in the KeboPath
  // directory.
  WriteKebo(home_ + "/QVT/SPACE/M1/E1/INS/ABC.kebo.v2", "ABC", 1);
  WriteKebo(kebo_dir_ + "/ABD.kebo.v2", "ABD", 2);
  EXPECT_EQ(LoadMark("ABC"), 1);
  EXPECT_EQ(LoadMark("ABD"), 2);

  testing::internal::CaptureStdout();
  // ABE has no file anywhere, so the load fails and prints the off-line message, and the current
  // path is left naming the KeboPath candidate.
  EXPECT_EQ(LoadMark("ABE"), KEBO_LOAD_NOT_FOUND);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            kebo_dir_ + "/ABE.kebo.v2 : Is off-line, and can't be promoted.\n");
  EXPECT_EQ(std::string(KeboCurrentPath()), kebo_dir_ + "/ABE.kebo.v2");
}

}  // namespace
