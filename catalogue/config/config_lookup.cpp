// Questions to the configuration hierarchy: nodes by names or numbers, items along a node's
// ancestry, and paths built from path items.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue/config/config_hierarchy.h"

static StrHierNode *NodeOf(LinkNode_s *link) { return static_cast<StrHierNode *>(link->data); }

// Compares each node's name to name with strcmp and returns the first exact match. A null name, or
// a name not in the list, gives null.
LinkNode_s *FindStr(const char *name, LinkNode_s *list) {
  if (!name) return nullptr;
  for (; list; list = list->next)
    if (std::strcmp(NodeOf(list)->name, name) == 0) return list;
  return nullptr;
}

// Searches each name among the children of the node found for the name before it, starting in
// list. At most CFG_LEVELS names are used. If n is 0, or any name is missing, the result is null
// rather than the deepest node reached.
StrHierNode *SourceByNames(LinkNode_s *list, const char *const *names, int n) {
  StrHierNode *node = nullptr;
  for (int i = 0; i < n && i < CFG_LEVELS; ++i) {
    LinkNode_s *found = FindStr(names[i], list);
    if (!found) return nullptr;
    node = NodeOf(found);
    list = node->children;
  }
  return node;
}

// Reads up to CFG_LEVELS names from args, first is the first one, until a null.
static int CollectNames(const char *first, va_list args, const char *names[CFG_LEVELS]) {
  int n = 0;
  // No argument is read once names holds CFG_LEVELS entries. Before that, each va_arg result is
  // tested for null before it is stored.
  for (const char *name = first; name && n < CFG_LEVELS;
       name = n < CFG_LEVELS ? va_arg(args, const char *) : nullptr)
    names[n++] = name;
  return n;
}

StrHierNode *SourceByStr(LinkNode_s *list, const char *name1, ...) {
  const char *names[CFG_LEVELS];
  va_list args;
  va_start(args, name1);
  int n = CollectNames(name1, args, names);
  va_end(args);
  return n > 0 ? SourceByNames(list, names, n) : nullptr;
}

// Matches node numbers level by level, and a 0 ends the list, so number1 of 0 gives null. No
// number is read after the last level, so a list of exactly CFG_LEVELS numbers needs no closing 0.
StrHierNode *SourceByNum(LinkNode_s *list, int number1, ...) {
  va_list args;
  va_start(args, number1);
  StrHierNode *node = nullptr;
  int number = number1;
  for (int level = 0; number != 0 && level < CFG_LEVELS; ++level) {
    LinkNode_s *link = list;
    while (link && NodeOf(link)->number != number) link = link->next;
    if (!link) {
      node = nullptr;
      break;
    }
    node = NodeOf(link);
    list = node->children;
    if (level + 1 < CFG_LEVELS) number = va_arg(args, int);
  }
  va_end(args);
  return node;
}

char *ValueFromItem(StrHierNode *node, const char *name, int index) {
  return node ? FindItemValue(static_cast<ItemValue *>(node->items), name, index) : nullptr;
}

// Searches node, then its parent, and so on up to the root. An item on a deeper node therefore
// hides the same item on its ancestors, and a node that lacks the index defers to its parent.
char *CfgItem(StrHierNode *node, const char *name, int index) {
  for (; node; node = node->parent)
    if (char *value = ValueFromItem(node, name, index)) return value;
  return nullptr;
}

// The names come after index and end with a null. They locate a node under CfgProjects(), whose
// item is then searched upward as in CfgItem.
char *CfgGetItem(const char *name, int index, ...) {
  const char *names[CFG_LEVELS];
  va_list args;
  va_start(args, index);
  int n = CollectNames(va_arg(args, const char *), args, names);
  va_end(args);
  StrHierNode *node = n > 0 ? SourceByNames(CfgProjects(), names, n) : nullptr;
  return CfgItem(node, name, index);
}

// Stores text in buffer when it fits (CFG_PATH_MAX characters); reports and answers null
// otherwise.
static char *KeepPath(char (&buffer)[CFG_PATH_MAX + 1], const std::string &text, const char *what) {
  if (text.size() > CFG_PATH_MAX) {
    std::fprintf(stderr, "%s: path longer than %d characters: %s\n", what, CFG_PATH_MAX,
                 text.c_str());
    return nullptr;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

// A value ending in '%' is used as it stands, without the '%'. Otherwise the names of up to levels
// nodes, counted from the root down, are appended. Example: root "p", child "s", node "n", value
// "/data", levels 2. Then ancestry holds n, s, p, depth is 3, and the path is "/data/p/s".
bool CfgPathWhole(StrHierNode *node, const char *name, int levels, std::string *whole) {
  const char *value = CfgItem(node, name, 0);
  if (!value) return false;
  std::string &path = *whole;
  path = value;
  if (!path.empty() && path.back() == '%') {
    path.pop_back();
    return true;
  }
  StrHierNode *ancestry[CFG_LEVELS + 1];
  int depth = 0;
  for (StrHierNode *up = node; up && depth <= CFG_LEVELS; up = up->parent) ancestry[depth++] = up;
  for (int level = 0; level < levels && level < depth; ++level)
    path += std::string("/") + ancestry[depth - 1 - level]->name;
  return true;
}

char *CfgPath(StrHierNode *node, const char *name, int levels) {
  // Each call reuses this buffer, so it overwrites the text that the previous call returned.
  static char buffer[CFG_PATH_MAX + 1];
  std::string path;
  return CfgPathWhole(node, name, levels, &path) ? KeepPath(buffer, path, "CfgPath") : nullptr;
}

char *CfgGetPath(const char *name, ...) {
  static char buffer[CFG_PATH_MAX + 1];
  const char *names[CFG_LEVELS];
  va_list args;
  va_start(args, name);
  int n = CollectNames(va_arg(args, const char *), args, names);
  va_end(args);
  StrHierNode *node = n > 0 ? SourceByNames(CfgProjects(), names, n) : nullptr;
  std::string path;
  return CfgPathWhole(node, name, CFG_LEVELS - 1, &path) ? KeepPath(buffer, path, "CfgGetPath")
                                                         : nullptr;
}

// Needs a node that has a parent. Example: DatabasePath "/db" and nodes "a", "b", "c" from the
// root give the stem "/db/a/b/c/Database/b".
bool DbfStem(StrHierNode *node, std::string *stem) {
  std::string path;
  if (!node || !node->parent || !CfgPathWhole(node, "DatabasePath", 3, &path)) return false;
  *stem = path + "/Database/" + node->parent->name;
  return true;
}

char *DbfFile(StrHierNode *node) {
  static char buffer[CFG_PATH_MAX + 1];
  std::string stem;
  return DbfStem(node, &stem) ? KeepPath(buffer, stem, "DbfFile") : nullptr;
}

// Takes a count of names rather than a null-ended list. Names beyond CFG_LEVELS are not read.
StrHierNode *CfgStrHier(int n, ...) {
  const char *names[CFG_LEVELS];
  va_list args;
  va_start(args, n);
  int count = 0;
  for (; count < n && count < CFG_LEVELS; ++count) names[count] = va_arg(args, const char *);
  va_end(args);
  return count > 0 ? SourceByNames(CfgProjects(), names, count) : nullptr;
}

// Returns the child list reached, not a node. n of 0 gives the top-level list, and a missing name
// gives null.
LinkNode_s *CfgHierarchy(int n, ...) {
  LinkNode_s *list = CfgProjects();
  va_list args;
  va_start(args, n);
  for (int i = 0; i < n && list; ++i) {
    LinkNode_s *found = FindStr(va_arg(args, const char *), list);
    list = found ? NodeOf(found)->children : nullptr;
  }
  va_end(args);
  return list;
}

char *CfgListName(StrHierNode *node) { return node ? node->name : nullptr; }
