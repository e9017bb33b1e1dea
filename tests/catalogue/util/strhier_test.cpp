// String hierarchies: building, search, depth, block destruction with user data, and the
// indented-text reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/util/strhier.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/scratch_dir.h"

using zolk::fixtures::ScratchDir;
using zolk::fixtures::WriteTextFile;

namespace {

// Walks node->children index links and returns null when there are fewer children.
StrHierNode *Child(const StrHierNode *node, int index) {
  const LinkNode_s *link = node->children;
  for (int i = 0; i < index && link; ++i) link = link->next;
  return link ? static_cast<StrHierNode *>(link->data) : nullptr;
}

// Renders a tree as "name(child,child(...))".
std::string Shape(const StrHierNode *node) {
  // Children are rendered recursively, separated by commas with none after the last.
  std::string text = node->name;
  if (!node->children) return text;
  text += "(";
  for (const LinkNode_s *link = node->children; link; link = link->next)
    text += Shape(static_cast<const StrHierNode *>(link->data)) + (link->next ? "," : "");
  return text + ")";
}

// StrHierFreeLevels takes a list of nodes, so the root is wrapped in a one-node list.
void FreeTree(StrHierNode *root) { StrHierFreeLevels(LinkCreate(root)); }

// StrHierAddChildPair sets parent and number, and depth counts parent links: root 0, b1 2.
// StrHierAddChild sets neither. StrHierNamer copies at most STRHIER_NAMER_SIZE - 1 characters of
// the 200-character name.
TEST(StrHier, ChildPairsSetParentNumberAndDepth) {
  StrHierNode *root = StrHierNodeCreate("root");
  StrHierNode *a = StrHierAddChildPair(root, "a", 1);
  StrHierNode *b = StrHierAddChildPair(root, "b", 2);
  StrHierNode *b1 = StrHierAddChildPair(b, "b1", 1);
  EXPECT_EQ(a->parent, root);
  EXPECT_EQ(b->number, 2);
  EXPECT_EQ(StrHierDepth(root), 0);
  EXPECT_EQ(StrHierDepth(b1), 2);
  EXPECT_EQ(StrHierFindByStr(root, "b"), b);
  EXPECT_EQ(StrHierFindByStr(root, "c"), nullptr);
  EXPECT_EQ(StrHierFindByStr(a, "x"), nullptr);
  StrHierNode *loose = StrHierAddChild(root, "loose");
  EXPECT_EQ(loose->parent, nullptr);
  EXPECT_EQ(loose->number, 0);
  StrHierAssignStr(loose, "renamed");
  EXPECT_STREQ(loose->name, "renamed");
  char name[STRHIER_NAMER_SIZE];
  StrHierNamer(name, b1, 0);
  EXPECT_STREQ(name, "b1");
  StrHierAssignStr(b1, std::string(200, 'n').c_str());
  StrHierNamer(name, b1, 1);
  EXPECT_EQ(std::string(name), std::string(STRHIER_NAMER_SIZE - 1, 'n'));
  EXPECT_EQ(StrHierCompareStr("a", a), 0);
  FreeTree(root);
}

// An empty block is refused with a message. In a block of 3, only the first node carries
// BlockInfo, holding count 3.
TEST(StrHier, CreateNodesRefusesEmptyBlock) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(StrHierCreateNodes(0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Input to StrHierCreateNodes is 0\n");
  StrHierNode *block = StrHierCreateNodes(3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->block->count, 3);
  EXPECT_EQ(block[1].block, nullptr);
  DestroyStrHier(block);
}

// User data that starts with a BlockInfo pointer, as configuration item blocks do.
struct FakeUserData {
  // This sits first, so DestroyStrHier can reach the destroy function through the user data's
  // first word.
  BlockInfo *block;
  int payload;
};
int userDataDestroyed = 0;
void DestroyFake(void *first) {
  ++userDataDestroyed;
  FakeUserData *data = static_cast<FakeUserData *>(first);
  std::free(data->block);
  std::free(data);
}

// Destroying the block frees both names. Only the items whose first word points to a BlockInfo go
// to its destroy function, so the count is 1 and the test frees the other item itself.
TEST(StrHier, DestroyFreesNamesAndUserDataThroughItsBlockInfo) {
  StrHierNode *block = StrHierCreateNodes(2);
  block[0].name = strdup("x");
  block[1].name = strdup("y");
  FakeUserData *data = static_cast<FakeUserData *>(std::calloc(1, sizeof(FakeUserData)));
  data->block = static_cast<BlockInfo *>(std::malloc(sizeof(BlockInfo)));
  *data->block = BlockInfo{1, DestroyFake};
  block[1].items = data;
  FakeUserData *withoutBlock = static_cast<FakeUserData *>(std::calloc(1, sizeof(FakeUserData)));
  block[0].items = withoutBlock;  // first word null: not destroyed through it
  userDataDestroyed = 0;
  DestroyStrHier(block);
  EXPECT_EQ(userDataDestroyed, 1);
  std::free(withoutBlock);
}

// Tabs count as 8, so "deep" at 8 nests under child1 at 3. child2 at 2 is still deeper than top
// and becomes child1's sibling. grand at 6 nests under child2, and top2 at 0 sits beside top.
TEST(StrHier, FetchBuildsTreeFromIndentation) {
  ScratchDir dir;
  WriteTextFile(dir / "tree.hier",
                "top\n"
                "   child1\n"
                "\tdeep\n"
                "  child2\n"
                "      grand\n"
                "top2\n");
  StrHierNode *root = StrHierFetch((dir / "tree.hier").c_str());
  ASSERT_NE(root, nullptr);
  // The root is named after the text behind the first '.' of the path.
  std::string path = (dir / "tree.hier").string();
  EXPECT_STREQ(root->name, path.substr(path.find('.') + 1).c_str());
  std::string shape = Shape(root);
  EXPECT_EQ(shape.substr(shape.find('(')), "(top(child1(deep),child2(grand)),top2)");
  EXPECT_EQ(Child(root, 0)->parent, nullptr);  // the reader sets neither parent nor number
  FreeTree(root);
  EXPECT_EQ(StrHierFetch((dir / "missing").c_str()), nullptr);
}

// A 100-character line is read as a 79-character piece and a 21-character piece, and each becomes
// its own child of the root.
TEST(StrHier, FetchReadsLongLinesInPieces) {
  ScratchDir dir;
  std::string longName(100, 'n');
  WriteTextFile(dir / "long", longName + "\n");
  StrHierNode *root = StrHierFetch((dir / "long").c_str());
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(LinkCount(root->children), 2);
  EXPECT_EQ(std::strlen(Child(root, 0)->name), 79u);
  EXPECT_EQ(std::strlen(Child(root, 1)->name), 21u);
  FreeTree(root);
}

// Each depth adds three blanks before the name, and each name ends with a newline.
TEST(StrHier, PrintIndentsThreeBlanksPerLevel) {
  StrHierNode *root = StrHierNodeCreate("r");
  StrHierNode *a = StrHierAddChildPair(root, "a", 1);
  StrHierAddChildPair(a, "b", 1);
  testing::internal::CaptureStdout();
  StrHierPrint(root);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "r\n   a\n      b\n");
  FreeTree(root);
}

// A null string and an unindented one give 0. A tab advances to 8, so "\t x" gives 9, and a line
// of only blanks counts them all.
TEST(StrHier, IndentOfCountsTabsAsEight) {
  EXPECT_EQ(IndentOf(nullptr), 0);
  EXPECT_EQ(IndentOf("x"), 0);
  EXPECT_EQ(IndentOf("  x"), 2);
  EXPECT_EQ(IndentOf("\t x"), 9);
  EXPECT_EQ(IndentOf("   "), 3);
}

}  // namespace
