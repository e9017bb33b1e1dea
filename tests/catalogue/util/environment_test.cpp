// ormak.cfg reading and the variable look-ups built on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/util/environment.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"

using namespace zolk::fixtures;

namespace {

// FreeORMAKCfg in both SetUp and TearDown makes each test start and end with no stored entries.
// The two ScopedEnv members keep ORMAK_HOME and ORMAK_CONFIG out of the environment, so the
// derived ORMAK_CONFIG entry appears only where a test asks for it.
class OrmakCfgTest : public testing::Test {
 protected:
  void SetUp() override { FreeORMAKCfg(); }
  void TearDown() override { FreeORMAKCfg(); }

  // Reads text as ormak.cfg and returns what was printed on stderr.
  std::string Read(const std::string &text) {
    // The file is written fresh on every call, and stderr is captured only around InitORMAKCfg, so
    // the returned text holds just the reader's messages.
    WriteTextFile(dir_ / "ormak.cfg", text);
    testing::internal::CaptureStderr();
    InitORMAKCfg((dir_ / "ormak.cfg").c_str());
    return testing::internal::GetCapturedStderr();
  }

  ScratchDir dir_;
  ScopedEnv noHome_{"ORMAK_HOME", nullptr};
  ScopedEnv noConfig_{"ORMAK_CONFIG", nullptr};
};

TEST_F(OrmakCfgTest, LineCases) {
  struct Case {
    const char *line;
    const char *messages;  // printed on stderr
    const char *lookup;    // name looked up
    const char *value;     // its value, null when not stored
  };
  // The value runs to the last quote on the line, so inner quotes stay and trailing text goes. ""
  // stores an empty string. A line with no '=' or a missing quote is reported and nothing is
  // stored. A blank before '=' becomes part of the name, so "ZOLK_T_A " is found and "ZOLK_T_A" is
  // not. The name ends at the first '=', and a final line with no newline still counts.
  const Case cases[] = {
      {"ZOLK_T_A=\"alpha\"\n", "", "ZOLK_T_A", "alpha"},
      {"ZOLK_T_A=\"a \"quoted\" b\" trailing\n", "", "ZOLK_T_A", "a \"quoted\" b"},
      {"ZOLK_T_A=\"\"\n", "", "ZOLK_T_A", ""},
      {"ZOLK_T_A \"alpha\"\n", "Error reading ormak.cfg file - No equal sign!\n", "ZOLK_T_A",
       nullptr},
      {"ZOLK_T_A=alpha\n", "Error reading ormak.cfg file - no leading quote!\n", "ZOLK_T_A",
       nullptr},
      {"ZOLK_T_A=\"alpha\n", "Error reading ormak.cfg file - no trailing quote!\n", "ZOLK_T_A",
       nullptr},
      {"ZOLK_T_A =\"alpha\"\n", "", "ZOLK_T_A", nullptr},
      {"ZOLK_T_A =\"alpha\"\n", "", "ZOLK_T_A ", "alpha"},
      {"ZOLK_T_A=\"x=y\"", "", "ZOLK_T_A", "x=y"},
  };
  for (const Case &c : cases) {
    // This is cleared before each case because a second read after a successful one stores
    // nothing, as FirstEntryOfANameWinsAndSecondReadDoesNothing shows.
    FreeORMAKCfg();
    EXPECT_EQ(Read(c.line), c.messages) << c.line;
    const char *value = GetEnv(c.lookup);
    if (c.value)
      EXPECT_STREQ(value, c.value) << c.line;
    else
      EXPECT_EQ(value, nullptr) << c.line;
  }
}

// Of 25 well-formed lines, only ZOLK_T_0 to ZOLK_T_19 are stored. The ORMAK_CONFIG entry built
// from ORMAK_HOME ("/inst" + "/config") is added beyond the cap, which gives ORMAK_CFG_MAX_ENTRIES
// + 1 entries.
TEST_F(OrmakCfgTest, TwentyEntriesThenAddedOrmakConfig) {
  std::string text;
  for (int i = 0; i < 25; ++i)
    text += "ZOLK_T_" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"\n";
  ScopedEnv home("ORMAK_HOME", "/inst");
  EXPECT_EQ(Read(text), "");
  EXPECT_EQ(ORMAKCfgCount(), ORMAK_CFG_MAX_ENTRIES + 1);
  EXPECT_STREQ(GetEnv("ZOLK_T_19"), "v19");
  EXPECT_EQ(GetEnv("ZOLK_T_20"), nullptr);
  EXPECT_STREQ(GetEnv("ORMAK_CONFIG"), "/inst/config");
}

// The bad first line is reported but takes no slot, so all 20 good lines are still stored.
TEST_F(OrmakCfgTest, MalformedLinesDoNotCountTowardsTheCap) {
  std::string text = "bad line\n";
  for (int i = 0; i < 20; ++i) text += "ZOLK_T_" + std::to_string(i) + "=\"v\"\n";
  EXPECT_EQ(Read(text), "Error reading ormak.cfg file - No equal sign!\n");
  EXPECT_STREQ(GetEnv("ZOLK_T_19"), "v");
  EXPECT_EQ(ORMAKCfgCount(), 20);  // no ORMAK_HOME: no ORMAK_CONFIG entry built
}

// A malformed ORMAK_CONFIG line stores nothing, and it also stops the derived entry even though
// ORMAK_HOME is set, so the count stays 0.
TEST_F(OrmakCfgTest, MalformedOrmakConfigLineSuppressesTheAddedEntry) {
  ScopedEnv home("ORMAK_HOME", "/inst");
  EXPECT_EQ(Read("ORMAK_CONFIG=/x\n"), "Error reading ormak.cfg file - no leading quote!\n");
  EXPECT_EQ(ORMAKCfgCount(), 0);
  EXPECT_EQ(GetEnv("ORMAK_CONFIG"), nullptr);
}

// An ORMAK_CONFIG read from the file is kept in place of the one built from ORMAK_HOME, and no
// second entry is added.
TEST_F(OrmakCfgTest, OrmakConfigFromTheFileIsKept) {
  ScopedEnv home("ORMAK_HOME", "/inst");
  Read("ORMAK_CONFIG=\"/elsewhere\"\n");
  EXPECT_EQ(ORMAKCfgCount(), 1);
  EXPECT_STREQ(GetEnv("ORMAK_CONFIG"), "/elsewhere");
}

// ORMAK_HOME from the file is enough to build ORMAK_CONFIG when the environment lacks it.
TEST_F(OrmakCfgTest, OrmakHomeFromTheFileBuildsOrmakConfig) {
  Read("ORMAK_HOME=\"/from/file\"\n");
  EXPECT_STREQ(GetEnv("ORMAK_CONFIG"), "/from/file/config");
}

// An unreadable path still yields the derived ORMAK_CONFIG.
TEST_F(OrmakCfgTest, MissingFileStillAddsOrmakConfig) {
  ScopedEnv home("ORMAK_HOME", "/inst");
  InitORMAKCfg((dir_ / "absent.cfg").c_str());
  EXPECT_STREQ(GetEnv("ORMAK_CONFIG"), "/inst/config");
}

// GetEnv looks at the environment before the file's entries. A variable set to an empty value
// still wins, and a name in neither place gives null.
TEST_F(OrmakCfgTest, EnvironmentWinsOverTheFile) {
  ScopedEnv env("ZOLK_T_BOTH", "from-env");
  ScopedEnv empty("ZOLK_T_EMPTY", "");  // set, even to nothing, it hides the file's value
  Read("ZOLK_T_BOTH=\"from-file\"\nZOLK_T_ONLY=\"file\"\nZOLK_T_EMPTY=\"3\"\n");
  EXPECT_STREQ(GetEnv("ZOLK_T_BOTH"), "from-env");
  EXPECT_STREQ(GetEnv("ZOLK_T_EMPTY"), "");
  EXPECT_STREQ(GetEnv("ZOLK_T_ONLY"), "file");
  EXPECT_EQ(GetEnv("ZOLK_T_NONE"), nullptr);
}

// Of two entries with the same name, the first is kept. The second Read has no FreeORMAKCfg before
// it, and nothing from it becomes visible.
TEST_F(OrmakCfgTest, FirstEntryOfANameWinsAndSecondReadDoesNothing) {
  Read("ZOLK_T_A=\"first\"\nZOLK_T_A=\"second\"\n");
  EXPECT_STREQ(GetEnv("ZOLK_T_A"), "first");
  Read("ZOLK_T_B=\"later\"\n");
  EXPECT_EQ(GetEnv("ZOLK_T_B"), nullptr);
}

// The 2000-character value is longer than one read, so its first piece lacks a trailing quote and
// is reported. The following line is still parsed as its own entry.
TEST_F(OrmakCfgTest, OverlongLineIsReadInPiecesWithoutOverflow) {
  std::string text = "ZOLK_T_LONG=\"" + std::string(2000, 'x') + "\"\nZOLK_T_A=\"ok\"\n";
  std::string messages = Read(text);
  EXPECT_NE(messages.find("no trailing quote"), std::string::npos);
  EXPECT_STREQ(GetEnv("ZOLK_T_A"), "ok");
}

// EnvDirPrefix returns the variable's whole value + "/" + name, so only the last directory in the
// list gets "/f". The result is heap memory freed by the caller. An unset variable gives null and
// a message.
TEST_F(OrmakCfgTest, EnvPathHelpers) {
  ScopedEnv dirs("ZOLK_T_DIRS", (dir_.path().string() + "/none:" + dir_.path().string()).c_str());
  ScopedEnv unset("ZOLK_T_UNSET", nullptr);
  char *joined = EnvDirPrefix("ZOLK_T_DIRS", "f");
  EXPECT_EQ(std::string(joined), dir_.path().string() + "/none:" + dir_.path().string() + "/f");
  std::free(joined);
  testing::internal::CaptureStderr();
  EXPECT_EQ(EnvDirPrefix("ZOLK_T_UNSET", "f"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZOLK_T_UNSET not found in environment!\n");

  // EnvPrefix returns a heap copy of the name alone when the variable is unset, and the value
  // followed by the name when it is set.
  char *prefixed = EnvPrefix("ZOLK_T_UNSET", "name");
  EXPECT_STREQ(prefixed, "name");
  std::free(prefixed);
  ScopedEnv pre("ZOLK_T_PRE", "pre-");
  prefixed = EnvPrefix("ZOLK_T_PRE", "name");
  EXPECT_STREQ(prefixed, "pre-name");
  std::free(prefixed);

  WriteTextFile(dir_ / "found.txt", "content");
  // The first listed directory, ".../none", does not hold found.txt, yet the file is still opened
  // from the second directory.
  FILE *stream = EnvFopen("ZOLK_T_DIRS", "found.txt", "r");
  ASSERT_NE(stream, nullptr);
  // The zeroed 16-byte buffer holds the seven characters with room to spare. fgets stops at end of
  // file because the file has no newline.
  char buffer[16] = {};
  EXPECT_NE(std::fgets(buffer, sizeof buffer, stream), nullptr);
  EXPECT_STREQ(buffer, "content");
  std::fclose(stream);
  EXPECT_EQ(EnvFopen("ZOLK_T_DIRS", "absent.txt", "r"), nullptr);
  EXPECT_EQ(EnvFopen("ZOLK_T_UNSET", "found.txt", "r"), nullptr);
}

}  // namespace
