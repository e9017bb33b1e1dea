// The KEBO file cache: slot selection, modification-time reloads, the three search places,
// missing files, promotion and failed loads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "desc/kebo/kebo_cache.h"
#include "tests/desc/desc_test_support.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/kebo_writer.h"

namespace {

using namespace zolk::fixtures;
using desc_test::TempDir;

// A stand-in installation: names and paths of data keys, and a promotion that may fetch.
struct FakeInstallation {
  std::string home;
  std::map<DataKey, std::vector<std::string>> names;  // project ... virtual instrument
  std::map<DataKey, std::string> kebo_path;
  std::map<DataKey, std::string> promoted_file;  // written on promotion, when listed
  std::map<DataKey, std::string> promoted_text;  // no text: success claimed, nothing written
  int promotions = 0;
};

FakeInstallation *installation = nullptr;

// As the catalogue answers: a key that names no source leaves the last name found.
const char *VirtualName(DataKey key) {
  static std::string last;
  auto it = installation->names.find(key);
  if (it != installation->names.end()) last = it->second[4];
  return last.c_str();
}

int KeyToStrings(DataKey key, char *p, char *m, char *e, char *i, char *v) {
  auto it = installation->names.find(key);
  if (it == installation->names.end()) return 0;
  char *out[5] = {p, m, e, i, v};
  for (int level = 0; level < 5; ++level) {
    std::snprintf(out[level], kKeboLevelNameSize, "%s", it->second[level].c_str());
  }
  return 1;
}

const char *CfgPath(DataKey key, const char *item) {
  if (std::strcmp(item, "KeboPath") != 0) return nullptr;
  auto it = installation->kebo_path.find(key);
  return it == installation->kebo_path.end() ? nullptr : it->second.c_str();
}

const char *Home() { return installation->home.empty() ? nullptr : installation->home.c_str(); }

int Promote(DataKey key) {
  ++installation->promotions;
  auto it = installation->promoted_file.find(key);
  if (it == installation->promoted_file.end()) return 0;
  auto text = installation->promoted_text.find(key);
  if (text != installation->promoted_text.end()) WriteTextFile(it->second, text->second);
  return 1;
}

const KeboSources kFakeSources = {VirtualName, KeyToStrings, CfgPath, Home, Promote};

void SetMtime(const std::string &path, time_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class KeboCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    installation = &fake_;
    fake_.home = dir_.path();
    SetKeboSources(&kFakeSources);
    KeboCacheReset();
  }
  void TearDown() override {
    KeboCacheReset();
    SetKeboSources(nullptr);
    installation = nullptr;
  }

  // Gives key the names P/M/E/I/<vinst>.
  void Name(DataKey key, const std::string &vinst) {
    fake_.names[key] = {"P", "M", "E", "I", vinst};
  }

  // KEBO text of vinst holding the int "mark".
  static std::string KeboWithMark(const std::string &vinst, int mark) {
    return KeboText({KeboBlockName(vinst), {IntField("mark", mark)}});
  }

  // Writes vinst's KEBO file in the home QVT directory, holding "mark".
  std::string WriteHomeKebo(const std::string &vinst, int mark) {
    std::filesystem::create_directories(dir_.File("QVT"));
    std::string path = dir_.File("QVT/" + KeboFileName(vinst));
    WriteTextFile(path, KeboWithMark(vinst, mark));
    return path;
  }

  // Loads key and answers the slot (or failure status); *mark receives the file's mark.
  int Load(DataKey key, int *mark = nullptr) {
    std::string vinst;
    int slot = ReloadKEBOandGetVirtual(key, &vinst);
    if (slot >= 0 && mark != nullptr) *mark = Mark(slot, vinst);
    return slot;
  }

  static int Mark(int slot, const std::string &vinst) {
    DescValueNode *list = nullptr;
    if (Find_Name(slot, ("v2_" + vinst + ".mark").c_str(), &list) == nullptr) return -1;
    int mark = list->value.i;
    FreeKeboVals(&list);
    return mark;
  }

  // Loads key with standard output captured into *out.
  int LoadCapturing(DataKey key, std::string *out) {
    testing::internal::CaptureStdout();
    int slot = Load(key);
    *out = testing::internal::GetCapturedStdout();
    return slot;
  }

  TempDir dir_;
  FakeInstallation fake_;
};

TEST_F(KeboCacheTest, SixKeysShareFiveSlots) {
  for (DataKey key = 1; key <= 7; ++key) {
    Name(key, "V" + std::to_string(key));
    WriteHomeKebo("V" + std::to_string(key), static_cast<int>(key) * 10);
  }
  for (DataKey key = 1; key <= 5; ++key) EXPECT_EQ(Load(key), static_cast<int>(key) - 1);
  int mark = 0;
  EXPECT_EQ(Load(6, &mark), 0);  // after slot 4, the slot of the last query
  EXPECT_EQ(mark, 60);
  EXPECT_EQ(Load(1, &mark), 1);  // key 1 lost its slot: loaded into the next one
  EXPECT_EQ(mark, 10);
  // A loaded key answers from its own slot and moves the replacement point there.
  EXPECT_EQ(Load(4, &mark), 3);
  EXPECT_EQ(mark, 40);
  EXPECT_EQ(Load(7, &mark), 4);
  EXPECT_EQ(mark, 70);
}

TEST_F(KeboCacheTest, ReloadsOnlyWhenTheFileGetsNewer) {
  Name(1, "A");
  std::string path = WriteHomeKebo("A", 1);
  SetMtime(path, 1000000);
  int mark = 0;
  EXPECT_EQ(Load(1, &mark), 0);
  EXPECT_EQ(mark, 1);
  // The second query records the time: a change before it goes unseen.
  WriteTextFile(path, KeboWithMark("A", 2));
  SetMtime(path, 1000000);
  Load(1, &mark);
  EXPECT_EQ(mark, 1);
  // Newer: reparsed.
  WriteTextFile(path, KeboWithMark("A", 3));
  SetMtime(path, 1000010);
  Load(1, &mark);
  EXPECT_EQ(mark, 3);
  // Replaced by an older file: kept.
  WriteTextFile(path, KeboWithMark("A", 4));
  SetMtime(path, 999000);
  Load(1, &mark);
  EXPECT_EQ(mark, 3);
}

TEST_F(KeboCacheTest, AReusedSlotForgetsTheRecordedTime) {
  for (DataKey key = 1; key <= 6; ++key) Name(key, "V" + std::to_string(key));
  for (DataKey key = 1; key <= 6; ++key) {
    SetMtime(WriteHomeKebo("V" + std::to_string(key), 1), key == 1 ? 2000000 : 1000000);
  }
  Load(1);
  Load(1);                                           // slot 0 records key 1's time, 2000000
  for (DataKey key = 2; key <= 6; ++key) Load(key);  // key 6 takes slot 0
  Load(6);                                           // records key 6's own time, 1000000
  std::string path = dir_.File("QVT/" + KeboFileName("V6"));
  WriteTextFile(path, KeboWithMark("V6", 2));
  SetMtime(path, 1000005);  // newer than key 6's time, older than key 1's
  int mark = 0;
  EXPECT_EQ(Load(6, &mark), 0);
  EXPECT_EQ(mark, 2);
}

TEST_F(KeboCacheTest, SearchesTheThreePlacesInOrder) {
  Name(1, "A");
  std::string hierarchy_dir = dir_.File("QVT/P/M/E/I");
  std::string kebo_dir = dir_.File("kebo");
  std::filesystem::create_directories(hierarchy_dir);
  std::filesystem::create_directories(kebo_dir);
  fake_.kebo_path[1] = kebo_dir;

  WriteTextFile(kebo_dir + "/A.kebo.v2", KeboWithMark("A", 3));
  EXPECT_STREQ(FindKebo(1, "A"), (kebo_dir + "/A.kebo.v2").c_str());
  WriteTextFile(hierarchy_dir + "/A.kebo.v2", KeboWithMark("A", 2));
  EXPECT_STREQ(FindKebo(1, "A"), (hierarchy_dir + "/A.kebo.v2").c_str());
  std::string home_file = WriteHomeKebo("A", 1);
  EXPECT_STREQ(FindKebo(1, "A"), home_file.c_str());
  EXPECT_EQ(fake_.promotions, 0);

  int mark = 0;
  EXPECT_EQ(Load(1, &mark), 0);
  EXPECT_EQ(mark, 1);
  EXPECT_EQ(KeboCurrentPath(), home_file);
}

TEST_F(KeboCacheTest, AMissingFileNamesTheFileLookedFor) {
  Name(1, "A");
  WriteHomeKebo("A", 1);
  ASSERT_EQ(Load(1), 0);
  // Key 2 has names but no file anywhere and no KeboPath: no message, -588 naming its own file.
  Name(2, "B");
  std::string out;
  EXPECT_EQ(LoadCapturing(2, &out), KEBO_LOAD_NOT_FOUND);
  EXPECT_EQ(out, "");
  EXPECT_EQ(std::string(KeboCurrentPath()), dir_.File("QVT/P/M/E/I/B.kebo.v2"));
  // Key 3 names no source.
  EXPECT_EQ(LoadCapturing(3, &out), KEBO_LOAD_NOT_FOUND);
  EXPECT_EQ(out, "ERROR - can not use this data key!\n");
  // The key's file appears: the next query finds it.
  WriteHomeKebo("B", 2);
  int mark = 0;
  EXPECT_GE(Load(2, &mark), 0);
  EXPECT_EQ(mark, 2);
  EXPECT_EQ(Load(0), KEBO_LOAD_NOT_FOUND);
}

TEST_F(KeboCacheTest, AnUnknownKeyNeverTakesTheLastKnownSourcesFile) {
  Name(1, "A");
  WriteHomeKebo("A", 1);
  ASSERT_EQ(Load(1), 0);
  KeboCacheReset();
  std::string out;
  EXPECT_EQ(LoadCapturing(3, &out), KEBO_LOAD_NOT_FOUND);
  EXPECT_EQ(out, "ERROR - can not use this data key!\n");
}

TEST_F(KeboCacheTest, PromotesAnOffLineFileAndRetriesAFailedPromotion) {
  Name(1, "A");
  std::string kebo_dir = dir_.File("kebo");
  std::filesystem::create_directories(kebo_dir);
  fake_.kebo_path[1] = kebo_dir;
  std::string path = kebo_dir + "/A.kebo.v2";

  std::string out;
  EXPECT_EQ(LoadCapturing(1, &out), KEBO_LOAD_NOT_FOUND);
  EXPECT_EQ(out, path + " : Is off-line, and can't be promoted.\n");
  EXPECT_EQ(std::string(KeboCurrentPath()), path);
  EXPECT_EQ(fake_.promotions, 1);

  fake_.promoted_file[1] = path;
  fake_.promoted_text[1] = KeboWithMark("A", 5);
  int mark = 0;
  EXPECT_EQ(Load(1, &mark), 0);
  EXPECT_EQ(mark, 5);
  EXPECT_EQ(fake_.promotions, 2);
  Load(1);
  EXPECT_EQ(fake_.promotions, 2);  // on line now
}

TEST_F(KeboCacheTest, AFileThatFailsToParseFailsTheLoadUntilMended) {
  Name(1, "A");
  std::string path = WriteHomeKebo("A", 1);
  WriteTextFile(path, "kebo v2_A { int mark = ; }");
  std::string out;
  EXPECT_EQ(LoadCapturing(1, &out), KEBO_LOAD_PARSE_FAILED);
  EXPECT_EQ(out, "\nError in " + path +
                     ": Line 1 : syntax error at ';'\n\nFix KEBO before continuing...\n\n");
  EXPECT_EQ(Mark(0, "A"), -1);
  WriteTextFile(path, KeboWithMark("A", 7));
  int mark = 0;
  EXPECT_EQ(Load(1, &mark), 0);
  EXPECT_EQ(mark, 7);
}

TEST_F(KeboCacheTest, AFileThatCannotBeOpenedFailsTheLoad) {
  // Promotion claims success without fetching: the file is found but cannot be opened.
  Name(1, "A");
  fake_.kebo_path[1] = dir_.File("kebo");
  fake_.promoted_file[1] = dir_.File("nowhere/A.kebo.v2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(1), KEBO_LOAD_OPEN_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ParseKebo: ERROR - opening KEBO " +
                                                        dir_.File("kebo/A.kebo.v2") +
                                                        ": No such file or directory\n");

  // A loaded file that vanishes after its time was recorded cannot be reparsed.
  Name(2, "B");
  std::string path = WriteHomeKebo("B", 1);
  Load(2);
  Load(2);
  std::remove(path.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(2), KEBO_LOAD_OPEN_FAILED);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(KeboCurrentPath()), path);
}

TEST_F(KeboCacheTest, LookUpsShareTheStoresTexts) {
  Name(1, "A");
  std::filesystem::create_directories(dir_.File("QVT"));
  WriteKeboFile(
      dir_.File("QVT/A.kebo.v2"),
      {KeboBlockName("A"),
       {IntArray("list", {3, 1, 2}), StructField("Sensor0", {StringField("name", "first")})}});
  std::string vinst;
  int slot = ReloadKEBOandGetVirtual(1, &vinst);
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(vinst, "A");

  DescValueNode *list = nullptr;
  ASSERT_NE(Find_Name(slot, "v2_A.list", &list), nullptr);
  std::vector<int> values;
  for (DescValueNode *node = list; node != nullptr; node = node->next)
    values.push_back(node->value.i);
  EXPECT_EQ(values, (std::vector<int>{3, 1, 2}));
  FreeKeboVals(&list);
  EXPECT_EQ(list, nullptr);

  EXPECT_EQ(Find_Name(slot, "v2_A.Sensor0", &list), nullptr);  // a struct is no leaf
  ASSERT_NE(Find_Name(slot, "v2_A.Sensor0.name", &list), nullptr);
  EXPECT_EQ(list->kind, DESC_KIND_STRING);
  const char *text = list->value.text;
  FreeKeboVals(&list);
  EXPECT_STREQ(text, "first");  // still owned by the slot

  EXPECT_EQ(AddKeboKey(1, "Group2", 9), 1);
  ASSERT_NE(Find_Name(slot, "v2_A.Group2", &list), nullptr);
  EXPECT_EQ(list->value.i, 9);
  FreeKeboVals(&list);
}

TEST_F(KeboCacheTest, SingleFileModeReadsOneFileForEveryKey) {
  std::string path = dir_.File("Only.kebo.v2");
  WriteTextFile(path, KeboWithMark("Only", 4));
  SetKeboFile(path.c_str());
  std::string vinst;
  EXPECT_EQ(ReloadKEBOandGetVirtual(8, &vinst), 0);
  EXPECT_EQ(vinst, "Only");
  EXPECT_EQ(Mark(0, "Only"), 4);
  EXPECT_EQ(ReloadKEBOandGetVirtual(9, &vinst), 1);
  EXPECT_EQ(ReloadKEBOandGetVirtual(8, &vinst), 0);
}

}  // namespace
