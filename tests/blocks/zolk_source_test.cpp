// The source blocks: data keys from the configuration, and the ZolkSource text block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "blocks/zolk_source.h"
#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tests/blocks/block_text.h"
#include "tools/fixtures/test_installation_writer.h"

namespace {

using blocktest::Restored;
using blocktest::Saved;
using namespace zolk::fixtures;

// SPACE/M1/E1/INS/ABC and SPACE/M1/E1/INS/ABD, read into the process once.
class ZolkSourceTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The static ScratchDir keeps the installation on disk until the
  // process ends, so every test reads the same files.
  static void SetUpTestSuite() {
    static ScratchDir root;
    WriteInstallation(root.path(),
                      CatalogueTestInstallation(
                          {{"SPACE", {{"M1", {{"E1", {{"INS", {{"ABC", {}}, {"ABD", {}}}}}}}}}}},
                          RootCatalogueItems(root.path()), {"SPACE:M1:E1:INS"}));
    // ORMAK_HOME points at the scratch installation. ORMAK_CONFIG and ORMAK_DB_TYPE are cleared,
    // so nothing else in the environment redirects the files.
    setenv("ORMAK_HOME", root.path().c_str(), 1);
    unsetenv("ORMAK_CONFIG");
    unsetenv("ORMAK_DB_TYPE");
    // A reset comes first because CfgInit keeps a hierarchy that was already read, as init_test
    // shows.
    CfgResetForTests();
    CfgInit();
    dbInitialize();
  }

  // The expected key for SPACE/M1/E1/INS, numbered 1, 1, 1, 1, with the given virtual instrument
  // number. In list order ABC is 1 and ABD is 2.
  static DataKey KeyOf(int16_t virtualInstrument) {
    DataKeyFields fields = {1, 1, 1, 1, virtualInstrument};
    DataKey key = 0;
    fields_to_key(&fields, &key);
    return key;
  }

  // Sets each level's name and value 1. The array reference makes the caller give exactly
  // ZS_ITEM_COUNT names.
  static void Name(ZolkSource *source, const char *const (&names)[ZS_ITEM_COUNT]) {
    for (int level = 0; level < ZS_ITEM_COUNT; ++level) {
      DataSetText(&source->items[level], names[level]);
      source->items[level].value = 1;
    }
  }
};

TEST_F(ZolkSourceTest, CreateAndValidateComputeTheDataKey) {
  ZolkSourcePtr source(ZolkSourceCreate());
  EXPECT_EQ(source->key, 0u);
  EXPECT_EQ(source->items[ZS_PROJECT].value, 0);
  EXPECT_TRUE(source->extension.empty());
  Name(source.get(), {"SPACE", "M1", "E1", "INS", "ABD"});
  ZolkSourceValidate(source.get());
  EXPECT_EQ(source->key, KeyOf(2));
  // With the virtual instrument name emptied, the names resolve to nothing and validate drops the
  // key to 0.
  DataSetText(&source->items[ZS_VIRTUAL_INSTRUMENT], "");
  ZolkSourceValidate(source.get());
  EXPECT_EQ(source->key, 0u);

  ZolkSensorSource *sensor = ZolkSensorSourceCreate();
  EXPECT_EQ(sensor->source.items[ZS_PROJECT].value, -1);
  EXPECT_EQ(sensor->items[ZSS_ELEM_NUM].value, -1);
  EXPECT_EQ(sensor->source.key, 0u);
  Name(&sensor->source, {"SPACE", "M1", "E1", "INS", "ABC"});
  ZolkSensorValidate(sensor);
  EXPECT_EQ(sensor->source.key, KeyOf(1));
  ZolkSensorSourceDestroy(sensor);
}

TEST_F(ZolkSourceTest, BlockSavesAndRestoresNamesAndRecomputesTheKey) {
  ZolkSourcePtr source(ZolkSourceCreate());
  Name(source.get(), {"SPACE", "M1", "E1", "", "ABC"});
  source->items[ZS_INSTRUMENT].value = 4;
  // The expected text is the header, then one line per level holding the name and the value, with
  // "nostring" for an empty name, and then END.
  const std::string text = Saved([&](FILE *stream) { ZolkSourceSave(source.get(), stream, 0); });
  EXPECT_EQ(text,
            "ZolkSource\n"
            "   PROJECT SPACE 1\n"
            "   SATELLITE M1 1\n"
            "   EXPERIMENT E1 1\n"
            "   INSTRUMENT nostring 4\n"
            "   VIRTUAL_INSTRUMENT ABC 1\n"
            "END\n");

  ZolkSourcePtr back(ZolkSourceCreate());
  back->extension = "_mine";
  ::testing::internal::CaptureStdout();
  // The header line is cut off, because restore reads the lines that follow it.
  Restored(text.substr(text.find('\n') + 1),
           [&](FILE *stream) { ZolkSourceRestore(stream, back.get()); });
  // No INSTRUMENT name: the names name no source.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n Error restoring ZOLK Data Source.");
  // "nostring" comes back as an empty text, while the value 4 is kept. The key stays 0, and the
  // extension is left as it was before the restore.
  EXPECT_STREQ(back->items[ZS_INSTRUMENT].text, "");
  EXPECT_EQ(back->items[ZS_INSTRUMENT].value, 4);
  EXPECT_EQ(back->key, 0u);
  EXPECT_EQ(back->extension, "_mine");

  ::testing::internal::CaptureStdout();
  // Restoring only the INSTRUMENT line over back fills the missing name. The names then resolve to
  // ABC, whose key uses number 1.
  Restored("   INSTRUMENT INS 1\nEND\n",
           [&](FILE *stream) { ZolkSourceRestore(stream, back.get()); });
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(back->key, KeyOf(1));
}

// An empty answer means every name round-trips. A colon in the experiment name yields a message
// that names the level and quotes the name.
TEST_F(ZolkSourceTest, SaveProblemNamesALevelWhoseNameWouldComeBackChanged) {
  ZolkSourcePtr source(ZolkSourceCreate());
  Name(source.get(), {"SPACE", "M1", "E1", "INS", "ABC"});
  EXPECT_EQ(ZolkSourceSaveProblem(source.get()), "");
  DataSetText(&source->items[ZS_EXPERIMENT], "E:1");
  const std::string problem = ZolkSourceSaveProblem(source.get());
  EXPECT_NE(problem.find("EXPERIMENT"), std::string::npos) << problem;
  EXPECT_NE(problem.find("\"E:1\""), std::string::npos) << problem;
}

}  // namespace
