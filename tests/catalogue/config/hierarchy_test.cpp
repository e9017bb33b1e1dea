// The configuration hierarchy and its items, on one fixture installation: node numbers and
// callbacks, item look-up along the ancestry, defaults, LEVELS order, variable expansion and
// path items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/util/environment.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"

using namespace zolk::fixtures;

namespace {

// A 61-character variable name. KeboPath at P1:M2 puts "B/x" after it, so only the first 61
// characters name the variable, giving "/long" + "B/x".
const std::string kLongVariable(61, 'A');

Installation FixtureInstallation() {
  Installation installation;
  installation.projects = {
      {"P1",
       {{"M1",
         {{"E1", {{"I1", {{"V1", {}}, {"V2", {}}, {"Q.qvt", {}}}}}},
          {"E2", {{"I2", {{"V3", {}}}}}}}},
        {"M2", {{"E3", {{"I3", {{"V4", {}}}}}}}}}},
      {"P2.qvt", {{"HIDDEN", {}}}},
      Chain({"P3", "M3", "E4", "I4", "V5"}),
  };
  // Default values for every item. Extra has none, and LongPath is 301 characters, so any path
  // built from it passes 255.
  installation.db.items = {
      {"RealTimePath", {"/default/rt"}},
      {"PostTimePath", {"/archive"}},
      {"DatabasePath", {"/db"}},
      {"NetID", {"srvA", "srvB"}},
      {"KeboPath", {"$ZOLK_T_ROOT/kebo"}},
      {"Extra", {}},
      {"LongPath", {"/" + std::string(300, 'x')}},
  };
  // The second P1 entry loses to the first. "NOPE:M1" and ":" name no node. P1:M1:E2 has no
  // values. P3 refers to an unset variable.
  installation.db.levels = {
      {"P1", {{"RealTimePath", {"/p1/rt"}}, {"NetID", {"p1a", "p1b", "p1c"}}}},
      {"P1:M1:E1:I1:V2",
       {{"RealTimePath", {"$ZOLK_T_ROOT/rt"}},
        {"PostTimePath", {"/v2/archive%"}},
        {"Extra", {"x2"}}}},
      {"P1", {{"RealTimePath", {"/second"}}}},
      {"NOPE:M1", {{"RealTimePath", {"/nope"}}}},
      {"P1:M1:E2", {}},
      {"P3", {{"RealTimePath", {"$ZOLK_T_UNSET/rt"}}}},
      {"P1:M2", {{"KeboPath", {"$" + kLongVariable + "B/x"}}}},
      {":", {}},
  };
  return installation;
}

class HierarchyTest : public testing::Test {
 protected:
  // Resets before writing, so CfgInit reads this fixture. Its stderr is kept in messages_ for the
  // first test.
  void SetUp() override {
    CfgResetForTests();
    WriteInstallation(dir_.path(), FixtureInstallation());
    testing::internal::CaptureStderr();
    CfgInit();
    messages_ = testing::internal::GetCapturedStderr();
  }
  void TearDown() override { CfgResetForTests(); }

  // Finds a virtual instrument by its five names. The null pointer ends the name list.
  StrHierNode *V(const char *p, const char *m, const char *e, const char *i, const char *v) {
    return SourceByStr(CfgProjects(), p, m, e, i, v, nullptr);
  }

  ScratchDir dir_;
  // dir_ is declared first, so its path exists when the environment members are built from it.
  ScopedEnv home_{"ORMAK_HOME", dir_.path().c_str()};
  ScopedEnv config_{"ORMAK_CONFIG", nullptr};
  ScopedEnv root_{"ZOLK_T_ROOT", "/root"};
  ScopedEnv unset_{"ZOLK_T_UNSET", nullptr};
  ScopedEnv longVariable_{kLongVariable.c_str(), "/long"};
  std::string messages_;
};

TEST_F(HierarchyTest, OnlyAnItemWithoutDefaultsIsReported) {
  // Extra is the only item with no value list, so it is the only one reported as undefined.
  EXPECT_EQ(messages_, "parse_config: undefined symbol(s)\n\tExtra.VALUE\n");
}

// Numbers are one-based positions in list order, so V2 is 2. In SourceByNum a 0 ends the numbers.
// CfgStrHier takes a name count, and CfgHierarchy with four names returns I1's child list.
TEST_F(HierarchyTest, NodesAreNumberedInListOrder) {
  LinkNode_s *projects = CfgProjects();
  ASSERT_EQ(LinkCount(projects), 3);
  StrHierNode *v2 = V("P1", "M1", "E1", "I1", "V2");
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->number, 2);
  EXPECT_STREQ(v2->parent->name, "I1");
  EXPECT_EQ(SourceByNum(projects, 1, 1, 1, 1, 2, 0), v2);
  EXPECT_STREQ(SourceByNum(projects, 3, 0)->name, "P3");
  EXPECT_EQ(SourceByNum(projects, 1, 9, 0), nullptr);
  EXPECT_EQ(SourceByStr(projects, "P1", "M9", nullptr), nullptr);
  EXPECT_EQ(CfgStrHier(5, "P1", "M1", "E1", "I1", "V2"), v2);
  EXPECT_EQ(CfgHierarchy(4, "P1", "M1", "E1", "I1"), v2->parent->children);
  EXPECT_EQ(CfgHierarchy(2, "P1", "nope"), nullptr);
  EXPECT_STREQ(CfgListName(v2), "V2");
  EXPECT_EQ(FindStr("P3", projects)->next, nullptr);
  EXPECT_EQ(FindStr("P4", projects), nullptr);
}

// Names ending in .qvt get QVTNextItems at the project level and at the virtual instrument level.
// An instrument's callback returns its children, and a plain virtual instrument's callback returns
// null.
TEST_F(HierarchyTest, NextItemCallbacksByLevelAndQvtNames) {
  StrHierNode *p2 = SourceByStr(CfgProjects(), "P2.qvt", nullptr);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->nextItems, QVTNextItems);
  EXPECT_EQ(p2->children, nullptr);  // its Strings line is never read
  StrHierNode *qvt = V("P1", "M1", "E1", "I1", "Q.qvt");
  EXPECT_EQ(qvt->nextItems, QVTNextItems);
  StrHierNode *v1 = V("P1", "M1", "E1", "I1", "V1");
  EXPECT_EQ(v1->nextItems, MUBENextItems);
  EXPECT_EQ(v1->nextItems(v1), nullptr);
  StrHierNode *i1 = v1->parent;
  EXPECT_EQ(i1->nextItems, ZOLKNextItems);
  EXPECT_EQ(i1->nextItems(i1), i1->children);
}

TEST_F(HierarchyTest, ItemLookUpAlongTheHierarchy) {
  struct Case {
    const char *names[5];
    const char *item;
    int index;
    const char *expected;  // null: no value
  };
  const Case cases[] = {
      // project-level value reaches a virtual instrument without a block of its own
      {{"P1", "M1", "E1", "I1", "V1"}, "RealTimePath", 0, "/p1/rt"},
      // override at the virtual instrument, with the variable expanded
      {{"P1", "M1", "E1", "I1", "V2"}, "RealTimePath", 0, "/root/rt"},
      // defaults fill every item the level does not give
      {{"P1", "M1", "E1", "I1", "V2"}, "NetID", 0, "srvA"},
      {{"P1", "M1", "E1", "I1", "V2"}, "NetID", 1, "srvB"},
      {{"P1", "M1", "E1", "I1", "V1"}, "KeboPath", 0, "/root/kebo"},
      // an index beyond the node's values falls back to an ancestor
      {{"P1", "M1", "E1", "I1", "V2"}, "NetID", 2, "p1c"},
      {{"P1", "M1", "E1", "I1", "V2"}, "NetID", 3, nullptr},
      // an item without values at a node asks the ancestors
      {{"P1", "M1", "E1", "I1", "V2"}, "Extra", 0, "x2"},
      {{"P1", "M1", "E1", "I1", "V1"}, "Extra", 0, nullptr},
      // a level entry without values answers with the defaults, not the project's values
      {{"P1", "M1", "E2", "I2", "V3"}, "RealTimePath", 0, "/default/rt"},
      {{"P1", "M1", "E2", "I2", "V3"}, "NetID", 2, "p1c"},
      // an unset variable stays as written; a 61-character name is the longest taken
      {{"P3", "M3", "E4", "I4", "V5"}, "RealTimePath", 0, "$ZOLK_T_UNSET/rt"},
      {{"P1", "M2", "E3", "I3", "V4"}, "KeboPath", 0, "/longB/x"},
      // unknown item, a node level with no block above it, unknown names
      {{"P1", "M1", "E1", "I1", "V1"}, "Nope", 0, nullptr},
      {{"P2.qvt", nullptr}, "RealTimePath", 0, nullptr},
      {{"NOPE", "M1", nullptr}, "RealTimePath", 0, nullptr},
  };
  // Unused name slots are null, so a shorter path such as P2.qvt ends at the first null.
  for (const Case &c : cases) {
    const char *value = CfgGetItem(c.item, c.index, c.names[0], c.names[1], c.names[2], c.names[3],
                                   c.names[4], nullptr);
    // The message names only the first name, which is enough to tell the rows apart.
    std::string where = std::string(c.item) + "[" + std::to_string(c.index) + "] at " + c.names[0];
    if (c.expected)
      EXPECT_STREQ(value, c.expected) << where;
    else
      EXPECT_EQ(value, nullptr) << where;
  }
  StrHierNode *v1 = V("P1", "M1", "E1", "I1", "V1");
  EXPECT_STREQ(CfgItem(v1, "RealTimePath", 0), "/p1/rt");
  // ValueFromItem looks only at the node's own items. V1 has no block, so it gets null, while the
  // project P1 gives "/p1/rt", which CfgItem reached by walking up.
  EXPECT_EQ(ValueFromItem(v1, "RealTimePath", 0), nullptr);
  EXPECT_STREQ(ValueFromItem(v1->parent->parent->parent->parent, "RealTimePath", 0), "/p1/rt");
}

TEST_F(HierarchyTest, PathItems) {
  // The names up to the instrument are appended to the value. For V2, the trailing % of
  // "/v2/archive%" yields the value with no names appended.
  EXPECT_STREQ(CfgGetPath("PostTimePath", "P1", "M1", "E1", "I1", "V1", nullptr),
               "/archive/P1/M1/E1/I1");
  EXPECT_STREQ(CfgGetPath("PostTimePath", "P1", "M1", "E1", "I1", "V2", nullptr), "/v2/archive");
  EXPECT_EQ(CfgGetPath("Nope", "P1", "M1", "E1", "I1", "V1", nullptr), nullptr);
  StrHierNode *v1 = V("P1", "M1", "E1", "I1", "V1");
  // The last argument is how many names to append: 4 gives P1/M1/E1/I1 and 3 gives P1/M1/E1. At E1
  // only three names exist, so asking for 4 still stops at E1.
  EXPECT_STREQ(CfgPath(v1, "RealTimePath", 4), "/p1/rt/P1/M1/E1/I1");
  EXPECT_STREQ(CfgPath(v1, "DatabasePath", 3), "/db/P1/M1/E1");
  EXPECT_STREQ(CfgPath(v1->parent->parent, "RealTimePath", 4), "/p1/rt/P1/M1/E1");
  // Built from DatabasePath and three names, followed by Database and the instrument name.
  EXPECT_STREQ(DbfFile(v1), "/db/P1/M1/E1/Database/I1");
  testing::internal::CaptureStderr();
  // The 301-character LongPath plus the names passes 255, so the answer is null and a message is
  // printed.
  EXPECT_EQ(CfgPath(v1, "LongPath", 4), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CfgPath: path longer than 255 characters"),
            std::string::npos);
}

// P_Config reports P because it has no missions. DB_Config returns 1 on success, and "first" wins
// over the later entry.
TEST(HierarchyFiles, FirstLevelsEntryWinsOverALaterOneForTheSameNode) {
  // Checked through DB_Config directly, on a one-project hierarchy.
  ScratchDir dir;
  Installation installation;
  installation.projects = {{"P", {}}};
  installation.db.items = {{"Item", {"default"}}};
  installation.db.levels = {{"P", {{"Item", {"first"}}}}, {"P", {{"Item", {"second"}}}}};
  InstallationPaths paths = WriteInstallation(dir.path(), installation);
  testing::internal::CaptureStderr();  // a project without missions is reported
  LinkNode_s *top = P_Config((paths.config / "PROJECTS.cfg").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "parse_config: undefined symbol(s)\n\tP.Strings\n");
  EXPECT_EQ(DB_Config((paths.config / "DB.cfg").c_str(), top), 1);
  EXPECT_STREQ(CfgItem(static_cast<StrHierNode *>(top->data), "Item", 0), "first");
  StrHierFreeLevels(top);
}

// Without ITEMS or LEVELS, DB_Config returns 0 and attaches no items. An absent file also returns
// 0 and reports the fopen error.
TEST(HierarchyFiles, DbConfigWithoutItemsOrLevelsAttachesNothing) {
  ScratchDir dir;
  WriteTextFile(dir / "PROJECTS.cfg",
                "Strings \"P\"\nP.Strings \"M\"\nP.M.Strings \"E\"\n"
                "P.M.E.Strings \"I\"\nP.M.E.I.Strings \"V\"\n");
  LinkNode_s *top = P_Config((dir / "PROJECTS.cfg").c_str());
  struct Case {
    const char *text;
    const char *messages;
  };
  const Case cases[] = {
      {"LEVELS \"P\"\n", "parse_config: undefined symbol(s)\n\tITEMS\n"},
      {"ITEMS \"Item\"\nItem.VALUE \"v\"\n", "parse_config: undefined symbol(s)\n\tLEVELS\n"},
  };
  for (const Case &c : cases) {
    WriteTextFile(dir / "DB.cfg", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(DB_Config((dir / "DB.cfg").c_str(), top), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    EXPECT_EQ(static_cast<StrHierNode *>(top->data)->items, nullptr);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(DB_Config((dir / "absent.cfg").c_str(), top), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "open_config.pc_open_input.fopen: No such file or directory\n");
  StrHierFreeLevels(top);
}

// Neither Q nor P.M has a Strings line. Both projects are still listed, and M keeps no children.
TEST(HierarchyFiles, MissingLevelListLeavesTheLevelEmpty) {
  ScratchDir dir;
  WriteTextFile(dir / "PROJECTS.cfg", "Strings \"P\" \"Q\"\nP.Strings \"M\"\n");
  testing::internal::CaptureStderr();
  LinkNode_s *top = P_Config((dir / "PROJECTS.cfg").c_str());
  std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("parse_config: undefined symbol(s)\n\tP.M.Strings\n"), std::string::npos);
  EXPECT_NE(messages.find("\tQ.Strings\n"), std::string::npos);
  ASSERT_EQ(LinkCount(top), 2);
  StrHierNode *p = static_cast<StrHierNode *>(top->data);
  EXPECT_EQ(LinkCount(p->children), 1);
  EXPECT_EQ(static_cast<StrHierNode *>(p->children->data)->children, nullptr);
  StrHierFreeLevels(top);
}

// After a reset with no CfgInit, every look-up answers null.
TEST(HierarchyFiles, LookUpsWithoutAHierarchyAnswerNull) {
  CfgResetForTests();
  EXPECT_EQ(CfgProjects(), nullptr);
  EXPECT_EQ(CfgGetItem("RealTimePath", 0, "P1", nullptr), nullptr);
  EXPECT_EQ(CfgGetPath("RealTimePath", "P1", nullptr), nullptr);
  EXPECT_EQ(CfgStrHier(1, "P1"), nullptr);
  EXPECT_EQ(CfgItem(nullptr, "RealTimePath", 0), nullptr);
  EXPECT_EQ(DbfFile(nullptr), nullptr);
}

}  // namespace
