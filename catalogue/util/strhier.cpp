// String hierarchies: node blocks, tree building, search and the indented-text reader.
#include "catalogue/util/strhier.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "catalogue/util/textutil.h"

// Matches the untyped signature of BlockInfo::destroy, so anything holding a node block as user
// data can free it.
static void DestroyStrHierBlock(void *first) { DestroyStrHier(static_cast<StrHierNode *>(first)); }

// The count tells DestroyStrHier how many nodes follow the first one.
static BlockInfo *NewBlockInfo(int count) {
  BlockInfo *info = static_cast<BlockInfo *>(std::malloc(sizeof(BlockInfo)));
  if (info) {
    info->count = count;
    info->destroy = DestroyStrHierBlock;
  }
  return info;
}

StrHierNode *StrHierNodeCreate(const char *name) {
  // calloc leaves parent, children, items, nextItems and number zero.
  StrHierNode *node = static_cast<StrHierNode *>(std::calloc(1, sizeof(StrHierNode)));
  if (!node) return nullptr;
  node->block = NewBlockInfo(1);
  node->name = strdup(name ? name : "");
  // Either allocation can fail; free(nullptr) does nothing, so one path releases whichever parts
  // exist.
  if (!node->block || !node->name) {
    std::free(node->block);
    std::free(node->name);
    std::free(node);
    return nullptr;
  }
  return node;
}

StrHierNode *StrHierCreateNodes(int n) {
  if (n <= 0) {
    std::fprintf(stderr, "ERROR: Input to StrHierCreateNodes is %d\n", n);
    return nullptr;
  }
  StrHierNode *nodes =
      static_cast<StrHierNode *>(std::calloc(static_cast<size_t>(n), sizeof(StrHierNode)));
  if (!nodes) return nullptr;
  // Only the first node gets the BlockInfo; the others keep block null. StrHierFreeLevels relies
  // on this to pick block heads.
  nodes->block = NewBlockInfo(n);
  if (!nodes->block) {
    std::free(nodes);
    return nullptr;
  }
  return nodes;
}

void DestroyStrHier(StrHierNode *block) {
  // A node that is not a block head is ignored, so passing an inner node of a block frees nothing.
  if (!block || !block->block) return;
  for (int i = block->block->count - 1; i >= 0; --i) {
    StrHierNode *node = &block[i];
    std::free(node->name);
    BlockInfo **userBlock = static_cast<BlockInfo **>(node->items);
    // The user data is freed only when its first word points to a BlockInfo; destroy gets the data
    // pointer itself.
    if (userBlock && *userBlock) (*userBlock)->destroy(node->items);
  }
  std::free(block->block);
  std::free(block);
}

void StrHierFreeLevels(LinkNode_s *list) {
  // Blocks are freed only after the walk, because freeing one early would free sibling nodes that
  // the loop still reads.
  std::vector<StrHierNode *> blocks;  // first nodes of the blocks this level's nodes lie in
  for (LinkNode_s *link = list; link; link = link->next) {
    StrHierNode *node = static_cast<StrHierNode *>(link->data);
    // Descendants go first, since DestroyStrHier frees neither children nor their lists.
    StrHierFreeLevels(node->children);
    if (node->block) blocks.push_back(node);
  }
  for (StrHierNode *block : blocks) DestroyStrHier(block);
  LinkListFree(list);
}

StrHierNode *StrHierAddChild(StrHierNode *parent, const char *name) {
  StrHierNode *node = StrHierNodeCreate(name);
  if (node && parent) parent->children = LinkAppend(parent->children, node);
  return node;
}

StrHierNode *StrHierAddChildPair(StrHierNode *parent, const char *name, int number) {
  StrHierNode *node = StrHierAddChild(parent, name);
  if (node) {
    // The parent link is set only here. StrHierAddChild and StrHierParse leave it null, so
    // StrHierDepth gives 0 for their nodes.
    node->parent = parent;
    node->number = number;
  }
  return node;
}

void StrHierAssignStr(StrHierNode *node, const char *text) {
  if (!node) return;
  char *copy = strdup(text ? text : "");
  // When the copy fails, the old name stays.
  if (!copy) return;
  std::free(node->name);
  node->name = copy;
}

int StrHierDepth(const StrHierNode *node) {
  int depth = 0;
  // For a chain root, A, B linked by parent pointers, B gives 2.
  for (; node && node->parent; node = node->parent) ++depth;
  return depth;
}

StrHierNode *StrHierFind(StrHierNode *node, const void *key, LinkCompareFn compare) {
  if (!node || !node->children) return nullptr;
  return static_cast<StrHierNode *>(LinkFind(node->children, key, compare));
}

int StrHierCompareStr(const void *key, const void *node) {
  return std::strcmp(static_cast<const char *>(key), static_cast<const StrHierNode *>(node)->name);
}

StrHierNode *StrHierFindByStr(StrHierNode *node, const char *name) {
  return StrHierFind(node, name, StrHierCompareStr);
}

void StrHierNamer(char *buffer, void *node, int) {
  // snprintf keeps at most 79 characters plus the terminator.
  std::snprintf(buffer, STRHIER_NAMER_SIZE, "%s", static_cast<StrHierNode *>(node)->name);
}

void StrHierPrint(const StrHierNode *node) {
  if (!node) return;
  // "%*s" pads the empty text to 3 × depth blanks: depth 2 gives 6.
  std::printf("%*s%s\n", 3 * StrHierDepth(node), "", node->name);
  for (const LinkNode_s *link = node->children; link; link = link->next)
    StrHierPrint(static_cast<const StrHierNode *>(link->data));
}

int IndentOf(const char *text) {
  int width = 0;
  // "\t  x" gives 8 + 1 + 1 = 10.
  for (; text && (*text == ' ' || *text == '\t'); ++text) width += *text == '\t' ? 8 : 1;
  return width;
}

char *StrHierParse(FILE *stream, char *buffer, StrHierNode *parent, int indent) {
  // Indents only grow along the recursion and a line is at most STRHIER_LINE_MAX characters,
  // so the depth stays bounded.
  char *line = mfgets(buffer, STRHIER_LINE_MAX + 1, stream);
  while (line) {
    int lineIndent = IndentOf(line);
    // The line stays in the shared buffer for the caller to test against its own indent. For lines
    // "a", "  b", "c" under indent -1: a becomes a child of the root, b a child of a; "c" (0 ≤ 2,
    // then 0 ≤ 0) goes back up to the root's level and becomes the root's second child.
    if (lineIndent <= indent) return line;
    StrHierNode *child = StrHierAddChild(parent, PastWhite(line));
    // When allocation fails, the callers see null, the same result as end of file.
    if (!child) return nullptr;
    line = StrHierParse(stream, buffer, child, lineIndent);
  }
  return nullptr;
}

StrHierNode *StrHierFetch(const char *path) {
  FILE *stream = std::fopen(path, "r");
  if (!stream) return nullptr;
  // The first '.' of the whole path counts, not the extension's: "dir.v2/menu.txt" names the root
  // "v2/menu.txt".
  const char *dot = std::strchr(path, '.');
  StrHierNode *root = StrHierNodeCreate(dot ? dot + 1 : path);
  if (root) {
    char buffer[STRHIER_LINE_MAX + 1];
    // Indent -1 makes unindented lines (indent 0) children of the root. Anything left unbuilt
    // after a failure is not reported, and the root is returned anyway.
    StrHierParse(stream, buffer, root, -1);
  }
  std::fclose(stream);
  return root;
}
