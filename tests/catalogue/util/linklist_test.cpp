// Lists: insertion positions, ordered insertion, search, removal, copies and freeing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "catalogue/util/linklist.h"

namespace {

// Tests compare stored data pointers by identity, and Contents reads the ints behind them.
int values[6] = {0, 1, 2, 3, 4, 5};

// LinkAppend takes a possibly null list and returns the head, which must be stored back each time.
LinkNode_s *ListOf(std::initializer_list<int *> data) {
  LinkNode_s *list = nullptr;
  for (int *datum : data) list = LinkAppend(list, datum);
  return list;
}

std::vector<int> Contents(const LinkNode_s *list) {
  std::vector<int> out;
  for (; list; list = list->next) out.push_back(*static_cast<int *>(list->data));
  return out;
}

// key minus data gives the sign that orders two ints, e.g. key 1 and data 3 give -2.
int CompareInts(const void *key, const void *data) {
  return *static_cast<const int *>(key) - *static_cast<const int *>(data);
}

TEST(LinkList, InsertAtPositions) {
  struct Case {
    int position;
    std::vector<int> expected;
  };
  // Position 0 puts the datum first and 1 puts it after the first node. Position 3 equals the
  // length and appends, and so do the out-of-range 4 and -1.
  const Case cases[] = {
      {0, {5, 0, 1, 2}}, {1, {0, 5, 1, 2}},  {3, {0, 1, 2, 5}},
      {4, {0, 1, 2, 5}}, {-1, {0, 1, 2, 5}},
  };
  for (const Case &c : cases) {
    LinkNode_s *list = ListOf({&values[0], &values[1], &values[2]});
    list = LinkInsertAt(list, c.position, &values[5]);
    EXPECT_EQ(Contents(list), c.expected) << "position " << c.position;
    LinkListFree(list);
  }
  // Inserting into an empty list gives a one-node list whatever the position.
  LinkNode_s *single = LinkInsertAt(nullptr, 2, &values[5]);
  EXPECT_EQ(Contents(single), std::vector<int>{5});
  LinkListFree(single);
}

// LinkPush adds at the front and LinkAppend at the end. LinkCount of a null list is 0.
TEST(LinkList, AppendPushCount) {
  LinkNode_s *list = LinkAppend(nullptr, &values[1]);
  list = LinkAppend(list, &values[2]);
  list = LinkPush(list, &values[0]);
  EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(LinkCount(list), 3);
  EXPECT_EQ(LinkCount(nullptr), 0);
  LinkListFree(list);
}

// The list is kept in ascending CompareInts order. another2, inserted after values[2], lands
// before it, which is checked by pointer at index 1.
TEST(LinkList, OrderedInsertPutsNewDatumBeforeEqualOnes) {
  int another2 = 2;
  LinkNode_s *list = LinkInsert(nullptr, &values[3], CompareInts);
  list = LinkInsert(list, &values[1], CompareInts);
  list = LinkInsert(list, &values[2], CompareInts);
  list = LinkInsert(list, &another2, CompareInts);
  list = LinkInsert(list, &values[5], CompareInts);
  EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 2, 3, 5}));
  EXPECT_EQ(list->next->data, &another2);
  LinkListFree(list);
}

// With the anchor &values[0] found, 1 goes after it and 4 before it. &values[3] is not in the
// list, so both calls append: 5 and then 3 end up last.
TEST(LinkList, InsertAfterAndBeforeAppendWhenMissing) {
  LinkNode_s *list = ListOf({&values[0], &values[2]});
  list = LinkInsertAfter(list, &values[0], &values[1]);
  list = LinkInsertBefore(list, &values[0], &values[4]);
  list = LinkInsertAfter(list, &values[3], &values[5]);
  list = LinkInsertBefore(list, &values[3], &values[3]);
  EXPECT_EQ(Contents(list), (std::vector<int>{4, 0, 1, 2, 5, 3}));
  LinkListFree(list);
}

// LinkFind returns the matching datum and FindLink its node. LinkFindData and LinkCompareData go
// by pointer, so &key (value 9) is not found and equal addresses compare 0.
TEST(LinkList, FindByCompareAndByPointer) {
  LinkNode_s *list = ListOf({&values[0], &values[1], &values[2]});
  int key = 1;
  EXPECT_EQ(LinkFind(list, &key, CompareInts), &values[1]);
  EXPECT_EQ(FindLink(list, &key, CompareInts), list->next);
  key = 9;
  EXPECT_EQ(LinkFind(list, &key, CompareInts), nullptr);
  EXPECT_EQ(LinkFindData(list, &values[2]), &values[2]);
  EXPECT_EQ(LinkFindData(list, &key), nullptr);
  EXPECT_EQ(LinkCompareData(&values[0], &values[0]), 0);
  EXPECT_NE(LinkCompareData(&values[0], &values[1]), 0);
  LinkListFree(list);
}

// LinkRemove drops only the first node holding &values[1], and an absent datum leaves the list
// alone. LinkRemoveNoFree unlinks the last node without freeing it, so the test frees that node
// itself.
TEST(LinkList, RemoveTakesFirstNodeOnly) {
  LinkNode_s *list = ListOf({&values[1], &values[2], &values[1]});
  list = LinkRemove(list, &values[1]);
  EXPECT_EQ(Contents(list), (std::vector<int>{2, 1}));
  list = LinkRemove(list, &values[4]);
  EXPECT_EQ(Contents(list), (std::vector<int>{2, 1}));
  int key = 1;
  list = LinkRemoveIf(list, &key, CompareInts);
  EXPECT_EQ(Contents(list), std::vector<int>{2});
  LinkNode_s *node = list;
  list = LinkRemoveNoFree(list, &values[2]);
  EXPECT_EQ(list, nullptr);
  std::free(node);
}

// LinkListDup shares the data pointers. LinkListCp copies sizeof(int) bytes per datum into new
// memory and keeps null data null. The copies are then released with LinkListFreeMucho and a null
// destroy.
TEST(LinkList, DuplicatesAndCopies) {
  LinkNode_s *list = ListOf({&values[1], nullptr, &values[3]});
  LinkNode_s *dup = LinkListDup(list);
  EXPECT_EQ(dup->data, &values[1]);
  EXPECT_EQ(LinkCount(dup), 3);
  LinkNode_s *copy = LinkListCp(list, sizeof(int));
  EXPECT_NE(copy->data, &values[1]);
  EXPECT_EQ(*static_cast<int *>(copy->data), 1);
  EXPECT_EQ(copy->next->data, nullptr);
  EXPECT_EQ(*static_cast<int *>(copy->next->next->data), 3);
  LinkListFreeMucho(copy, nullptr);  // frees the copies: ASan reports any leak
  LinkListFree(dup);
  LinkListFree(list);
}

int destroyed = 0;
// Counts calls so the test can see which data LinkListFreeMucho hands to destroy.
void CountingDestroy(void *data) {
  ++destroyed;
  std::free(data);
}

// Three nodes, one with null data, give two destroy calls, so null data is skipped.
TEST(LinkList, FreeMuchoUsesDestroy) {
  LinkNode_s *list = LinkAppend(nullptr, std::malloc(4));
  list = LinkAppend(list, nullptr);
  list = LinkAppend(list, std::malloc(4));
  destroyed = 0;
  LinkListFreeMucho(list, CountingDestroy);
  EXPECT_EQ(destroyed, 2);
}

// LinkCreateNodes gives one contiguous block of chained nodes, with the last next and all data
// null. One free releases the whole block, and a count of 0 gives null.
TEST(LinkList, CreateNodesChainsABlock) {
  LinkNode_s *block = LinkCreateNodes(3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0].next, &block[1]);
  EXPECT_EQ(block[1].next, &block[2]);
  EXPECT_EQ(block[2].next, nullptr);
  EXPECT_EQ(block[2].data, nullptr);
  LinkAssignData(&block[1], &values[4]);
  EXPECT_EQ(block[1].data, &values[4]);
  std::free(block);
  EXPECT_EQ(LinkCreateNodes(0), nullptr);
}

}  // namespace
