// Building the configuration hierarchy: finding the configuration files, reading PROJECTS.cfg
// into hierarchy nodes and attaching the items of DB.cfg to them.
#include "catalogue/config/config_hierarchy.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/util/environment.h"

namespace {

// Set once by CfgInit, and a non-null value makes CfgInit return at once; only CfgResetForTests
// clears it.
LinkNode_s *g_projects = nullptr;
// aConfig raises it before reading the next level down and lowers it after, so it must be 0 when
// P_Config makes the top call.
int g_depth = 0;  // level being read by aConfig: 0 projects ... 4 virtual instruments

const int kVirtualInstrumentDepth = 4;

// Fills one required string-list descriptor; the texts and their count, or none.
struct StringList {
  char **texts = nullptr;
  int count = 0;

  void Free() {
    free_config_strings(texts, count);
    texts = nullptr;
    count = 0;
  }
};

// The code treats a negative state after parse_config as the list having been read; otherwise it
// answers false and leaves list as it was.
bool ReadStringList(ConfigSymbolTable *table, const char *prefix, const char *name, int state,
                    StringList &list) {
  ConfigParam params[] = {{name, CFG_STRING_ARRAY, nullptr, state, 0, 0},
                          {nullptr, 0, nullptr, 0, 0, 0}};
  parse_config(table, prefix, params);
  if (params[0].state >= 0) return false;
  list.texts = static_cast<char **>(params[0].destination);
  list.count = params[0].count;
  return true;
}

}  // namespace

LinkNode_s *CfgProjects() { return g_projects; }

void CfgResetForTests() {
  StrHierFreeLevels(g_projects);
  g_projects = nullptr;
  g_depth = 0;
  FreeORMAKCfg();
}

char *GetGoodPath(const char *file) {
  // Static, so the pointer returned stays valid after the call but is overwritten by the next one.
  static std::string path;
  if (const char *config = std::getenv("ORMAK_CONFIG")) {
    path = std::string(config) + "/" + file;
    if (access(path.c_str(), R_OK) == 0) return &path[0];
    // Printed only when ORMAK_CONFIG is set and the file under it is not readable.
    std::fprintf(stderr, "Defaulting to $ORMAK_HOME for %s.\n", file);
  }
  if (const char *home = std::getenv("ORMAK_HOME")) {
    path = std::string(home) + "/config/" + file;
    if (access(path.c_str(), R_OK) == 0) return &path[0];
  }
  return nullptr;
}

void CfgInit() {
  if (g_projects) return;
  // ormak.cfg is optional: when it is not found, it is skipped without a message.
  if (const char *ormakCfg = GetGoodPath("ormak.cfg")) InitORMAKCfg(ormakCfg);
  const char *projects = GetGoodPath("PROJECTS.cfg");
  if (!projects) {
    std::fprintf(stderr, "Cannot read PROJECTS configuration [NULL]\nIs ORMAK_HOME set?\n");
    std::exit(2);
  }
  g_projects = P_Config(projects);
  const char *db = GetGoodPath("DB.cfg");
  if (!db) {
    std::fprintf(stderr, "Cannot read DB configuration [%s]\n", "NULL");
    std::exit(2);
  }
  // The result of DB_Config is not checked, so a DB.cfg lacking ITEMS or LEVELS does not stop
  // start-up.
  DB_Config(db, g_projects);
}

LinkNode_s *P_Config(const char *path) {
  ConfigSymbolTable *table = open_config(path, 0);
  if (!table) {
    std::fprintf(stderr, "...Error opening %s\n", path);
    std::exit(3);
  }
  LinkNode_s *top = aConfig(table, nullptr, nullptr);
  close_config(table);
  return top;
}

LinkNode_s *ZOLKNextItems(StrHierNode *node) { return node ? node->children : nullptr; }

LinkNode_s *MUBENextItems(StrHierNode *) { return nullptr; }

LinkNode_s *QVTNextItems(StrHierNode *) { return nullptr; }

LinkNode_s *aConfig(ConfigSymbolTable *table, const char *prefix, StrHierNode *parent) {
  StringList names;
  if (!ReadStringList(table, prefix, "Strings", CFG_REQUIRED, names)) return nullptr;
  StrHierNode *nodes = StrHierCreateNodes(names.count);
  if (!nodes) {
    names.Free();
    return nullptr;
  }
  LinkNode_s *level = nullptr;
  for (int i = 0; i < names.count; ++i) {
    StrHierNode &node = nodes[i];
    // The node keeps the parsed string itself, which is why only the array, not the texts, is
    // freed after the loop.
    node.name = names.texts[i];  // the node takes the listed text
    // Numbers count from 1 within each level; SourceByNum looks nodes up by them.
    node.number = i + 1;
    node.parent = parent;
    // ".qvt" is tested first, so a virtual instrument whose name contains it gets QVTNextItems.
    if (std::strstr(node.name, ".qvt"))
      node.nextItems = QVTNextItems;
    else if (g_depth == kVirtualInstrumentDepth)
      node.nextItems = MUBENextItems;
    else
      node.nextItems = ZOLKNextItems;
    level = LinkAppend(level, &node);
  }
  std::free(names.texts);

  ++g_depth;
  // Levels are read while the raised depth is 1 to 4; the virtual-instrument call raises it to 5,
  // so those nodes get no children. QVT nodes are skipped and keep none.
  if (g_depth <= kVirtualInstrumentDepth) {
    for (int i = 0; i < names.count; ++i) {
      StrHierNode &node = nodes[i];
      if (node.nextItems == QVTNextItems) continue;
      // For project "P" and mission "M" the prefix becomes "P.M.", and the next level is read from
      // "P.M.Strings".
      std::string childPrefix = std::string(prefix ? prefix : "") + node.name + ".";
      node.children = aConfig(table, childPrefix.c_str(), &node);
    }
  }
  --g_depth;
  return level;
}

namespace {

bool IsVariableChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// Longest variable name taken from a "$NAME..." value.
const size_t kVariableNameMax = 61;

// Replaces a value "$NAME rest" by the value of NAME followed by rest, when NAME has one.
void ExpandVariable(char *&value) {
  if (value[0] != '$') return;
  size_t length = 0;
  while (length < kVariableNameMax && IsVariableChar(value[1 + length])) ++length;
  if (length == 0) return;
  std::string name(value + 1, length);
  const char *replacement = GetEnv(name.c_str());
  // A variable without a value leaves the text as it was, '$' included.
  if (!replacement) return;
  std::string expanded = std::string(replacement) + (value + 1 + length);
  char *copy = strdup(expanded.c_str());
  if (!copy) return;
  // The old text is freed only after the copy succeeds; value refers into record.values, so the
  // block is updated in place.
  std::free(value);
  value = copy;
}

// Copies of count texts; null (with count 0) for none or when out of memory.
char **CopyTexts(char **texts, int count, int &copied) {
  copied = 0;
  if (count <= 0) return nullptr;
  char **copy = static_cast<char **>(std::calloc(static_cast<size_t>(count), sizeof(char *)));
  if (!copy) return nullptr;
  for (int i = 0; i < count; ++i) {
    copy[i] = strdup(texts[i]);
    if (!copy[i]) {
      // Frees the i copies made so far, so a failed copy leaves nothing behind.
      free_config_strings(copy, i);
      return nullptr;
    }
  }
  copied = count;
  return copy;
}

// The node named by a LEVELS entry "P:M:E:I:V" (empty parts skipped); null when a name is not
// in the hierarchy or the entry names nothing.
StrHierNode *NodeOfLevel(LinkNode_s *top, const char *level) {
  std::string names = level;
  LinkNode_s *list = top;
  StrHierNode *node = nullptr;
  char *save = nullptr;
  // strtok_r skips empty parts, so "P::E" looks up E among P's children; each name is searched
  // among the children of the node before it.
  for (char *name = strtok_r(&names[0], ":", &save); name; name = strtok_r(nullptr, ":", &save)) {
    LinkNode_s *found = FindStr(name, list);
    if (!found) return nullptr;
    node = static_cast<StrHierNode *>(found->data);
    list = node->children;
  }
  return node;
}

// The items of one LEVELS entry: every item with the values the entry gives it, or its
// defaults, variables expanded.
ItemValue *ReadLevelItems(ConfigSymbolTable *table, const char *level, const StringList &items,
                          std::vector<StringList> &defaults) {
  std::vector<std::string> names;
  // The names are all built before params is filled because params keeps their c_str pointers,
  // which must stay valid through parse_config.
  for (int i = 0; i < items.count; ++i) names.push_back(std::string(items.texts[i]) + ".VALUE");
  std::vector<ConfigParam> params;
  for (const std::string &name : names)
    params.push_back({name.c_str(), CFG_STRING_ARRAY, nullptr, CFG_OPTIONAL, 0, 0});
  params.push_back({nullptr, 0, nullptr, 0, 0, 0});
  std::string prefix = std::string(level) + ".";
  // For entry "P:M" and item "X" the parameter looked up is "P:M.X.VALUE".
  parse_config(table, prefix.c_str(), params.data());

  ItemValue *block = CreateItemValue(items.count);
  for (int i = 0; i < items.count; ++i) {
    ConfigParam &param = params[static_cast<size_t>(i)];
    char **values = static_cast<char **>(param.destination);
    // When the block could not be made, the parsed values are still freed, and the function
    // answers null.
    if (!block) {
      free_config_strings(values, param.count);
      continue;
    }
    ItemValue &record = block[i];
    record.name = strdup(items.texts[i]);
    // With the entry's own values the parsed array is adopted; otherwise the defaults are copied,
    // so each block owns its strings and the defaults can be freed at the end.
    if (param.state < 0) {
      record.values = values;
      record.count = param.count;
    } else {
      record.values = CopyTexts(defaults[static_cast<size_t>(i)].texts,
                                defaults[static_cast<size_t>(i)].count, record.count);
    }
    // Expansion applies to entry values and copied defaults alike.
    for (int v = 0; v < record.count; ++v) ExpandVariable(record.values[v]);
  }
  return block;
}

}  // namespace

int DB_Config(const char *path, LinkNode_s *top) {
  ConfigSymbolTable *table = open_config(path, 0);
  if (!table) return 0;
  StringList items;
  if (!ReadStringList(table, nullptr, "ITEMS", CFG_REQUIRED, items)) {
    close_config(table);
    return 0;
  }
  std::vector<StringList> defaults(static_cast<size_t>(items.count));
  for (int i = 0; i < items.count; ++i) {
    std::string prefix = std::string(items.texts[i]) + ".";
    // The result is not checked: an item without a default keeps an empty list and gets no values
    // where an entry gives none.
    ReadStringList(table, prefix.c_str(), "VALUE", CFG_REQUIRED, defaults[static_cast<size_t>(i)]);
  }
  StringList levels;
  bool haveLevels = ReadStringList(table, nullptr, "LEVELS", CFG_REQUIRED, levels);
  for (int l = 0; haveLevels && l < levels.count; ++l) {
    ItemValue *block = ReadLevelItems(table, levels.texts[l], items, defaults);
    StrHierNode *node = NodeOfLevel(top, levels.texts[l]);
    // The first entry naming a node wins; the blocks of later duplicates and of entries that name
    // no node are destroyed.
    if (node && !node->items)
      node->items = block;
    else
      DestroyItemValue(block);
  }
  levels.Free();
  for (StringList &list : defaults) list.Free();
  items.Free();
  close_config(table);
  // 1 even when no entry matched a node.
  return haveLevels ? 1 : 0;
}
