// The list of open descriptions: selection by data key and time through the dBase catalogue,
// text before binary, descriptions that fail to open, read_zox and CloseMUBE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "desc/mube/mube.h"
#include "desc/mube/mube_cache.h"
#include "desc/mube/mube_files.h"
#include "tests/desc/mube/mube_test_support.h"
#include "tools/fixtures/mube_binary_writer.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/test_installation_writer.h"

namespace {

using zolk::fixtures::MubeDescription;

constexpr int kHour = 3600000;

// An installation with one instrument SPACE/M1/E1/INS holding virtual instruments ABC and
// ABD, whose description files the tests write into the archive directory.
class MubeFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new zolk::fixtures::ScratchDir;
    const std::filesystem::path root = scratch_->path();
    zolk::fixtures::WriteInstallation(
        root, zolk::fixtures::CatalogueTestInstallation(
                  {{"SPACE", {{"M1", {{"E1", {{"INS", {{"ABC", {}}, {"ABD", {}}}}}}}}}}},
                  zolk::fixtures::RootCatalogueItems(root), {"SPACE:M1:E1:INS"}));
    environment_ = new zolk::fixtures::InstallationEnvironment(root);
    CfgResetForTests();
    CfgInit();
    dbInitialize();
  }
  static void TearDownTestSuite() {
    delete environment_;
    environment_ = nullptr;
    delete scratch_;
    scratch_ = nullptr;
  }
  void TearDown() override { CloseMUBE(); }

  static DataKey Key(int virtual_number) {
    DataKeyFields fields = {1, 1, 1, 1, static_cast<int16_t>(virtual_number)};
    DataKey key = 0;
    fields_to_key(&fields, &key);
    return key;
  }

  // The archive path of a description of ABC beginning on day at hour of 2004, with kind
  // "I" (binary) or "V.v3" (text).
  static std::string ArchivePath(int day, int hour, const char *kind) {
    char name[64];
    std::snprintf(name, sizeof name, "ABC2004%03d%02d00%s", day, hour, kind);
    return scratch_->path().string() + "/post/SPACE/M1/E1/INS/" + name;
  }

  // A description of ABC from (day, hour) to (end_day, end_hour) of 2004, with a mission name
  // that tells it apart.
  static MubeDescription Spanning(int day, int hour, int end_day, int end_hour,
                                  const std::string &mission) {
    MubeDescription d = mube_test::SampleDescription();
    d.s_day = static_cast<int16_t>(day);
    d.s_msec = hour * kHour;
    d.e_day = static_cast<int16_t>(end_day);
    d.e_msec = end_hour * kHour;
    d.mission = mission;
    return d;
  }

  // Writes the catalogue of ABC's descriptions, one entry per span.
  static void Catalogue(const std::vector<MubeDescription> &spans) {
    std::vector<zolk::fixtures::CatalogueEntry> entries;
    for (const MubeDescription &d : spans) {
      entries.push_back(zolk::fixtures::SpanEntry("ABC", {d.s_year, d.s_day, d.s_msec},
                                                  {d.e_year, d.e_day, d.e_msec},
                                                  zolk::fixtures::CatalogueFileKind::Description));
    }
    zolk::fixtures::WriteInstrumentCatalogue(
        zolk::fixtures::CatalogueStem(scratch_->path() / "db", {"SPACE", "M1", "E1", "INS"}),
        entries);
  }

  // Writes a description as a binary file at its archive path.
  static void WriteBinary(const MubeDescription &d) {
    zolk::fixtures::WriteMubeBinaryFile(ArchivePath(d.s_day, d.s_msec / kHour, "I"), d);
  }

  // The mission read for ABC at (day, hour) of 2004, or the status.
  static std::string MissionAt(int day, int hour, int *status) {
    const char *mission = nullptr;
    *status =
        ReadMUBE(Key(1), 2004, static_cast<short>(day), hour * 3600, 0, 2004,
                 static_cast<short>(day), hour * 3600 + 60, 0, &mission, MUBE_MISSION, 0, 0, 1);
    return *status == 1 ? mission : "";
  }

  static zolk::fixtures::ScratchDir *scratch_;
  static zolk::fixtures::InstallationEnvironment *environment_;
};

zolk::fixtures::ScratchDir *MubeFiles::scratch_ = nullptr;
zolk::fixtures::InstallationEnvironment *MubeFiles::environment_ = nullptr;

TEST_F(MubeFiles, BinaryDescriptionFoundThroughTheCatalogue) {
  MubeDescription d = Spanning(10, 1, 12, 2, "FIRST");
  Catalogue({d});
  WriteBinary(d);
  int status = 0;
  EXPECT_EQ("FIRST", MissionAt(11, 5, &status));
  ASSERT_EQ(1, MubeOpenCount());
  const MubeFile *file = MubeOpenFile(0);
  EXPECT_EQ(MUBE_FORMAT_BINARY, file->format);
  EXPECT_EQ(Key(1), file->key);
  EXPECT_EQ(ArchivePath(10, 1, "I"), file->path);
  EXPECT_EQ(10, file->begin_day);
  EXPECT_EQ(kHour, file->begin_msec);
  EXPECT_EQ(12, file->end_day);
  EXPECT_EQ(2 * kHour, file->end_msec);
}

TEST_F(MubeFiles, ReadableTextDescriptionWinsAndKeepsTheCataloguePath) {
  MubeDescription d = Spanning(10, 1, 12, 2, "BINARY");
  Catalogue({d});
  WriteBinary(d);
  d.mission = "TEXT";
  zolk::fixtures::WriteMubeTextFile(ArchivePath(10, 1, "V.v3"), d);
  int status = 0;
  EXPECT_EQ("TEXT", MissionAt(10, 2, &status));
  ASSERT_EQ(1, MubeOpenCount());
  EXPECT_EQ(MUBE_FORMAT_TEXT, MubeOpenFile(0)->format);
  EXPECT_EQ(ArchivePath(10, 1, "I"), MubeOpenFile(0)->path);
  std::remove(ArchivePath(10, 1, "V.v3").c_str());
}

TEST_F(MubeFiles, TimesInOneSpanOpenOnceAndALaterTimeAppends) {
  MubeDescription first = Spanning(10, 1, 12, 2, "FIRST");
  MubeDescription second = Spanning(12, 2, 14, 0, "SECOND");
  Catalogue({first, second});
  WriteBinary(first);
  WriteBinary(second);
  int status = 0;
  EXPECT_EQ("FIRST", MissionAt(10, 3, &status));
  EXPECT_EQ("FIRST", MissionAt(11, 20, &status));
  EXPECT_EQ(1, MubeOpenCount());
  EXPECT_EQ("SECOND", MissionAt(13, 0, &status));
  EXPECT_EQ(2, MubeOpenCount());
  EXPECT_EQ(1, MubeCurrentPosition());
  EXPECT_EQ("FIRST", MissionAt(11, 0, &status));
  EXPECT_EQ(2, MubeOpenCount());
  EXPECT_EQ(0, MubeCurrentPosition());
}

TEST_F(MubeFiles, NoCatalogueEntryLeavesTheListUnchanged) {
  MubeDescription d = Spanning(10, 1, 12, 2, "FIRST");
  Catalogue({d});
  WriteBinary(d);
  int status = 0;
  MissionAt(10, 5, &status);
  ASSERT_EQ(1, status);
  MissionAt(40, 5, &status);
  EXPECT_EQ(DB_NO_DATA, status);
  EXPECT_EQ(1, MubeOpenCount());
  EXPECT_EQ(0, MubeCurrentPosition());
}

// The catalogue lists a text description for hours its own span does not cover: the
// description answers for them, and it is parsed once. Rewriting the file after the first
// parse shows that later requests never parse it again.
TEST_F(MubeFiles, ADescriptionNotCoveringItsCatalogueSpanAnswersAndIsParsedOnce) {
  MubeDescription listed = Spanning(10, 1, 12, 2, "LISTED");
  Catalogue({listed});
  MubeDescription narrow = Spanning(10, 1, 10, 5, "NARROW");
  zolk::fixtures::WriteMubeTextFile(ArchivePath(10, 1, "V.v3"), narrow);
  int status = 0;
  EXPECT_EQ("NARROW", MissionAt(10, 3, &status));
  narrow.mission = "REWRITTEN";
  zolk::fixtures::WriteMubeTextFile(ArchivePath(10, 1, "V.v3"), narrow);
  for (int hour : {6, 12, 23}) {
    EXPECT_EQ("NARROW", MissionAt(11, hour, &status)) << hour;
    EXPECT_EQ(1, status);
  }
  EXPECT_EQ(1, MubeOpenCount());
  EXPECT_EQ(0, MubeCurrentPosition());
  CloseMUBE();

  // Opened first for a time its own span does not cover: kept and current.
  EXPECT_EQ("REWRITTEN", MissionAt(12, 0, &status));
  EXPECT_EQ(1, MubeOpenCount());
  EXPECT_EQ(0, MubeCurrentPosition());
  std::remove(ArchivePath(10, 1, "V.v3").c_str());
}

// The catalogue's answer for a range no open description covers by its own span is kept for
// that key and range: asked again, it is answered without the catalogue (here emptied
// meanwhile), while any other range still asks it. The answers are forgotten on request (the
// description stays open) and with the descriptions at CloseMUBE.
TEST_F(MubeFiles, TheCataloguesAnswerIsKeptForTheRangeAskedUntilForgotten) {
  MubeDescription listed = Spanning(10, 1, 12, 2, "LISTED");
  MubeDescription narrow = Spanning(10, 1, 10, 5, "NARROW");
  zolk::fixtures::WriteMubeTextFile(ArchivePath(10, 1, "V.v3"), narrow);
  int status = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "forgotten on request" : "forgotten at CloseMUBE");
    Catalogue({listed});
    EXPECT_EQ("NARROW", MissionAt(11, 6, &status));
    Catalogue({});
    EXPECT_EQ("NARROW", MissionAt(11, 6, &status));
    EXPECT_EQ(1, status);
    EXPECT_EQ("", MissionAt(11, 7, &status));
    EXPECT_EQ(DB_NO_DATA, status);
    EXPECT_EQ("NARROW", MissionAt(10, 4, &status));  // its own span needs no catalogue
    if (round == 0) {
      MubeForgetCatalogueAnswers();
      EXPECT_EQ(1, MubeOpenCount());
    } else {
      CloseMUBE();
    }
    EXPECT_EQ("", MissionAt(11, 6, &status));
    EXPECT_EQ(DB_NO_DATA, status);
  }
  std::remove(ArchivePath(10, 1, "V.v3").c_str());
}

// A range that starts before the first second of the description's span (the second before,
// the day before): the description the catalogue lists answers, parsed once over a day of
// requests; each of two descriptions of one key is parsed once.
TEST_F(MubeFiles, ARangeStartingBeforeTheSpanIsAnsweredByTheListedDescription) {
  MubeDescription first = Spanning(10, 1, 12, 2, "FIRST");
  MubeDescription second = Spanning(12, 2, 14, 0, "SECOND");
  Catalogue({first, second});
  zolk::fixtures::WriteMubeTextFile(ArchivePath(10, 1, "V.v3"), first);
  zolk::fixtures::WriteMubeTextFile(ArchivePath(12, 2, "V.v3"), second);
  struct Range {
    int begin_day, begin_sec, end_day, end_sec;
  };
  auto mission_over = [](Range r, int *status) -> std::string {
    const char *mission = nullptr;
    *status =
        ReadMUBE(Key(1), 2004, static_cast<short>(r.begin_day), r.begin_sec, 0, 2004,
                 static_cast<short>(r.end_day), r.end_sec, 0, &mission, MUBE_MISSION, 0, 0, 1);
    return *status == 1 ? mission : "";
  };
  int status = 0;
  const Range second_before{10, 3599, 10, 86399};
  const Range day_before{9, 0, 10, 86399};
  EXPECT_EQ("FIRST", mission_over(second_before, &status));
  EXPECT_EQ(1, status);
  ASSERT_EQ(1, MubeOpenCount());

  first.mission = "FIRST AGAIN";
  second.mission = "SECOND AGAIN";
  zolk::fixtures::WriteMubeTextFile(ArchivePath(10, 1, "V.v3"), first);
  EXPECT_EQ("FIRST", mission_over(day_before, &status));
  for (int second_of_day = 0; second_of_day < 3600; second_of_day += 60) {
    mission_over({9, 86399 - second_of_day, 10, 86399}, &status);
    ASSERT_EQ(1, status) << second_of_day;
  }
  EXPECT_EQ(1, MubeOpenCount());

  EXPECT_EQ("SECOND", MissionAt(13, 0, &status));
  zolk::fixtures::WriteMubeTextFile(ArchivePath(12, 2, "V.v3"), second);
  EXPECT_EQ("SECOND", MissionAt(13, 5, &status));
  EXPECT_EQ("FIRST", mission_over(day_before, &status));
  EXPECT_EQ("SECOND", MissionAt(12, 3, &status));
  EXPECT_EQ(2, MubeOpenCount());
  EXPECT_EQ(1, MubeCurrentPosition());
  std::remove(ArchivePath(10, 1, "V.v3").c_str());
  std::remove(ArchivePath(12, 2, "V.v3").c_str());
}

TEST_F(MubeFiles, DescriptionsThatFailToOpenAreNotKept) {
  MubeDescription good = Spanning(10, 1, 12, 2, "GOOD");
  MubeDescription bad_version = Spanning(12, 2, 14, 0, "V20");
  MubeDescription missing = Spanning(14, 0, 16, 0, "MISSING");
  MubeDescription no_end = Spanning(16, 0, 18, 0, "NO END");
  MubeDescription broken_text = Spanning(18, 0, 20, 0, "BROKEN");
  Catalogue({good, bad_version, missing, no_end, broken_text});
  WriteBinary(good);
  zolk::fixtures::MubeBinaryImage image = zolk::fixtures::MubeBinaryImageOf(bad_version);
  image.version = "V2.0    ";
  zolk::fixtures::WriteMubeBinaryFile(ArchivePath(12, 2, "I"), image);
  std::remove(ArchivePath(14, 0, "I").c_str());
  image = zolk::fixtures::MubeBinaryImageOf(no_end);
  image.offsets.resize(MUBE_E_MSEC + 1);  // e_msec has no end offset: an empty field
  zolk::fixtures::WriteMubeBinaryFile(ArchivePath(16, 0, "I"), image);
  zolk::fixtures::WriteTextFile(ArchivePath(18, 0, "V.v3"), "mube X { int s_year = ; }\n");

  int status = 0;
  MissionAt(10, 5, &status);
  ASSERT_EQ(1, status);
  struct Case {
    int day;
    int status;
  };
  testing::internal::CaptureStdout();
  for (Case c : {Case{13, MUBE_BAD_VERSION}, Case{15, MUBE_CANNOT_READ}, Case{17, MUBE_EMPTY_FIELD},
                 Case{19, MUBE_NOT_PARSED}}) {
    MissionAt(c.day, 0, &status);
    EXPECT_EQ(c.status, status) << "day " << c.day;
    EXPECT_EQ(1, MubeOpenCount()) << "day " << c.day;
    EXPECT_EQ(0, MubeCurrentPosition()) << "day " << c.day;
  }
  testing::internal::GetCapturedStdout();
  // read_zox still answers from the description that opened.
  const char *mission = nullptr;
  ASSERT_EQ(1, read_zox(Key(1), "", 0, &mission, MUBE_MISSION, 0, 0, 1));
  EXPECT_STREQ("GOOD", mission);
}

TEST_F(MubeFiles, ReadZoxAnswersFromTheDescriptionInForce) {
  MubeDescription first = Spanning(10, 1, 12, 2, "FIRST");
  MubeDescription second = Spanning(12, 2, 14, 0, "SECOND");
  Catalogue({first, second});
  WriteBinary(first);
  WriteBinary(second);
  int status = 0;
  MissionAt(10, 3, &status);
  MissionAt(13, 3, &status);
  const char *mission = nullptr;
  ASSERT_EQ(1, read_zox(Key(1), "", 0, &mission, MUBE_MISSION, 0, 0, 1));
  EXPECT_STREQ("SECOND", mission);
  MissionAt(11, 3, &status);
  ASSERT_EQ(1, read_zox(Key(1), "", 0, &mission, MUBE_MISSION, 0, 0, 1));
  EXPECT_STREQ("FIRST", mission);

  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, read_zox(Key(2), "", 0, &mission, MUBE_MISSION, 0, 0, 1));
  EXPECT_EQ("ERROR - MUBE not initialized!\n", testing::internal::GetCapturedStderr());
}

TEST_F(MubeFiles, KeyZeroReadsTheCurrentDescription) {
  MubeDescription d = Spanning(10, 1, 12, 2, "FIRST");
  Catalogue({d});
  WriteBinary(d);
  int16_t sensors = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, ReadMUBE(0, 0, 0, 0, 0, 0, 0, 0, 0, &sensors, MUBE_N_SENSORS, 0, 0, 1));
  EXPECT_EQ("ERROR - MUBE not initialized!\n", testing::internal::GetCapturedStderr());
  int status = 0;
  MissionAt(10, 5, &status);
  ASSERT_EQ(1, ReadMUBE(0, 0, 0, 0, 0, 0, 0, 0, 0, &sensors, MUBE_N_SENSORS, 0, 0, 1));
  EXPECT_EQ(4, sensors);
}

TEST_F(MubeFiles, CloseFreesEverythingAndLeavesNothingCurrent) {
  MubeDescription d = Spanning(10, 1, 12, 2, "TEXT");
  Catalogue({d});
  zolk::fixtures::WriteMubeTextFile(ArchivePath(10, 1, "V.v3"), d);
  int32_t values[8];
  ASSERT_EQ(1, ReadMUBE(Key(1), 2004, 10, 7200, 0, 2004, 10, 7300, 0, values, MUBE_TBL, 0, 0, -1));
  EXPECT_EQ(2u, mube_table_cache.Size());
  CloseMUBE();
  EXPECT_EQ(0, MubeOpenCount());
  EXPECT_EQ(-1, MubeCurrentPosition());
  EXPECT_EQ(0u, mube_table_cache.Size());

  const char *mission = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, read_zox(Key(1), "", 0, &mission, MUBE_MISSION, 0, 0, 1));
  EXPECT_EQ(-1, ReadMUBE(0, 0, 0, 0, 0, 0, 0, 0, 0, &mission, MUBE_MISSION, 0, 0, 1));
  EXPECT_EQ("ERROR - MUBE not initialized!\nERROR - MUBE not initialized!\n",
            testing::internal::GetCapturedStderr());
  // The next read with a key opens the description again.
  int status = 0;
  EXPECT_EQ("TEXT", MissionAt(10, 5, &status));
  std::remove(ArchivePath(10, 1, "V.v3").c_str());
}

TEST_F(MubeFiles, OpenedByPathOnce) {
  MubeDescription d = Spanning(10, 1, 12, 2, "BY PATH");
  std::string path = (scratch_->path() / "SOLOV.v3").string();
  zolk::fixtures::WriteMubeTextFile(path, d);
  ASSERT_EQ(1, InitializeMUBEFromFile(path.c_str()));
  ASSERT_EQ(1, InitializeMUBEFromFile(path.c_str()));
  EXPECT_EQ(1, MubeOpenCount());
  EXPECT_EQ(0u, MubeOpenFile(0)->key);
  EXPECT_EQ(MUBE_FORMAT_TEXT, MubeOpenFile(0)->format);
  const char *mission = nullptr;
  ASSERT_EQ(1, ReadFromCurrentMUBE(&mission, MUBE_MISSION, 0, 0, 1));
  EXPECT_STREQ("BY PATH", mission);
  EXPECT_EQ(MUBE_CANNOT_READ, InitializeMUBEFromFile((scratch_->path() / "nothing").c_str()));
  EXPECT_EQ(1, MubeOpenCount());
}

}  // namespace
