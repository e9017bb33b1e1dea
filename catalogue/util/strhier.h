// String hierarchies: trees of named nodes. The configuration hierarchy is made of these nodes.
// Nodes are allocated in blocks; the first node of a block holds the block's BlockInfo.
#pragma once
#include <cstdio>

#include "catalogue/util/linklist.h"
#include "catalogue/util/ormak_types.h"

struct StrHierNode {
  BlockInfo *block;      // set on the first node of an allocation block only
  char *name;            // own copy of the node's name (freed with free)
  int number;            // 1-based position among its siblings where the builder sets it
  StrHierNode *parent;   // null for a top-level node
  LinkNode_s *children;  // list of StrHierNode*, in order
  void *items;           // user data; when its first word is set it points to a BlockInfo
  LinkNode_s *(*nextItems)(StrHierNode *node);  // next-level callback, null unless set
};

// One zero-filled node with its own copy of name and its own BlockInfo (count 1).
// Null when out of memory.
StrHierNode *StrHierNodeCreate(const char *name);
// A zero-filled block of n nodes whose first node holds the BlockInfo (count n). The caller
// hands each node a malloc'ed name. For n not above 0 prints
// "ERROR: Input to StrHierCreateNodes is %d\n" on stderr and returns null.
StrHierNode *StrHierCreateNodes(int n);
// Frees a block given its first node: each node's name and, when the node's user data has its
// first word set, the user data through that BlockInfo's destroy; then the BlockInfo and the
// block. Children lists are not freed.
void DestroyStrHier(StrHierNode *block);
// Frees every node of a list of sibling trees with all their descendants, children lists and
// user data blocks, then the list itself. Every allocation block must lie within one list of
// siblings, as with the builders of this library and of the configuration hierarchy.
void StrHierFreeLevels(LinkNode_s *list);

// Creates a node, appends it to parent's children, sets its parent and number; returns it.
StrHierNode *StrHierAddChildPair(StrHierNode *parent, const char *name, int number);
// Creates a node and appends it to parent's children; parent pointer and number stay unset.
StrHierNode *StrHierAddChild(StrHierNode *parent, const char *name);
// Replaces the node's name with a copy of text.
void StrHierAssignStr(StrHierNode *node, const char *text);
// Number of ancestors (0 for a node without parent).
int StrHierDepth(const StrHierNode *node);
// LinkFind over the node's children; null when it has none.
StrHierNode *StrHierFind(StrHierNode *node, const void *key, LinkCompareFn compare);
// The child named name; null when none.
StrHierNode *StrHierFindByStr(StrHierNode *node, const char *name);
// strcmp(key, node's name): key is a text, node a StrHierNode*.
int StrHierCompareStr(const void *key, const void *node);
// Size of the item-text buffer a list filler hands to its naming callback.
enum { STRHIER_NAMER_SIZE = 80 };
// The naming callback of list fillers: copies the name of node (a StrHierNode*) into buffer,
// cut to STRHIER_NAMER_SIZE bytes with the terminator. index (the item's position) is unused.
void StrHierNamer(char *buffer, void *node, int index);
// Prints the node's name on stdout after three blanks per level of depth, then its children.
void StrHierPrint(const StrHierNode *node);

// Longest line StrHierParse reads at once; longer lines are read in pieces.
enum { STRHIER_LINE_MAX = 79 };
// Reads the indented text at path into a new root node named after the text behind the
// first '.' of path (the whole path when it has none). Null when path does not open.
StrHierNode *StrHierFetch(const char *path);
// Builds parent's children from an indented text: a line indented deeper than indent becomes
// a child, followed by its own deeper lines. Returns the first line (in buffer, which holds at
// least STRHIER_LINE_MAX + 1 bytes) not indented deeper than indent; null at end of file.
char *StrHierParse(FILE *stream, char *buffer, StrHierNode *parent, int indent);
// Width of the leading blanks and tabs (a tab counts 8); 0 for null.
int IndentOf(const char *text);
