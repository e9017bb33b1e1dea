// The installation's configuration: the five-level hierarchy (project, mission, experiment,
// instrument, virtual instrument) read from PROJECTS.cfg, the items that DB.cfg attaches to
// its nodes, and the look-ups that answer from the nearest node holding an item. Read once by
// CfgInit; the hierarchy lives until the process ends.
#pragma once

#include <string>

#include "catalogue/config/config_parser.h"
#include "catalogue/config/item_value.h"
#include "catalogue/util/linklist.h"
#include "catalogue/util/strhier.h"

// Levels of the hierarchy: project, mission, experiment, instrument, virtual instrument.
enum { CFG_LEVELS = 5 };
// Longest path CfgGetPath, CfgPath and DbfFile answer (their buffers hold one byte more).
enum { CFG_PATH_MAX = 255 };

// Reads ormak.cfg (when found), PROJECTS.cfg and DB.cfg through GetGoodPath; does nothing
// when the hierarchy is already read. Ends the process with status 2 when PROJECTS.cfg or
// DB.cfg is not found ("Cannot read PROJECTS configuration [NULL]\nIs ORMAK_HOME set?\n",
// "Cannot read DB configuration [NULL]\n") and 3 when PROJECTS.cfg does not open.
void CfgInit();
// The project nodes (StrHierNode*) in file order; null before CfgInit or without projects.
LinkNode_s *CfgProjects();
// Frees the hierarchy and the ormak.cfg table so that CfgInit reads afresh. For tests only.
void CfgResetForTests();

// The path of configuration file file: $ORMAK_CONFIG/file when readable (otherwise prints
// "Defaulting to $ORMAK_HOME for %s.\n"), else $ORMAK_HOME/config/file when readable, else
// null. Reads the process environment only. The result is overwritten by the next call.
char *GetGoodPath(const char *file);
// Reads PROJECTS.cfg at path into a new hierarchy and returns its project list. Ends the
// process with status 3 ("...Error opening %s\n") when the file does not open.
LinkNode_s *P_Config(const char *path);
// Reads the level listed under prefix + "Strings" (a null prefix means none) as children of
// parent and, recursively, the levels below; returns the level's nodes (null when the list is
// missing, which parse_config reports).
LinkNode_s *aConfig(ConfigSymbolTable *table, const char *prefix, StrHierNode *parent);
// Attaches the items of DB.cfg at path to the hierarchy whose projects are top: for each
// LEVELS entry, a block of every ITEMS item with the entry's values or the item's defaults,
// "$VAR" values expanded through GetEnv; the first entry naming a node wins. 1 when the file
// was read through, 0 when it does not open or lacks ITEMS or LEVELS.
int DB_Config(const char *path, LinkNode_s *top);

// Next-level callbacks of the hierarchy nodes: the node's children, for ordinary nodes; null
// for virtual-instrument nodes and for nodes whose name contains ".qvt".
LinkNode_s *ZOLKNextItems(StrHierNode *node);
LinkNode_s *MUBENextItems(StrHierNode *node);
LinkNode_s *QVTNextItems(StrHierNode *node);

// The node reached by finding name1 in list and each further name among the children of the
// node found so far; the names end with a null, at most five are read. Null when a name is
// not found.
StrHierNode *SourceByStr(LinkNode_s *list, const char *name1, ...);
// The same by node numbers (1-based); the numbers end with a 0, at most five are read.
StrHierNode *SourceByNum(LinkNode_s *list, int number1, ...);
// The same for an array of n names (n at most five).
StrHierNode *SourceByNames(LinkNode_s *list, const char *const *names, int n);
// The first list node whose hierarchy node is named name; null when none.
LinkNode_s *FindStr(const char *name, LinkNode_s *list);

// The index-th value (from 0) of item name, from the node or the nearest ancestor whose block
// has more than index values for it; null when none does. The text lives with the hierarchy.
char *CfgItem(StrHierNode *node, const char *name, int index);
// CfgItem for the node named by up to five level names (ended by a null) from the projects.
char *CfgGetItem(const char *name, int index, ...);
// The path of item name (its first value) for the node named by up to five level names (ended
// by a null): see CfgPath, with four levels appended.
char *CfgGetPath(const char *name, ...);
// The first value of item name for node: when it ends in '%', that value without the '%';
// otherwise the value followed by "/" and the name of each of the first levels ancestors of
// the node from the project down (all of them for a node less deep). Null when the item has no
// value or the path exceeds CFG_PATH_MAX (reported on stderr). Overwritten by the next call.
char *CfgPath(StrHierNode *node, const char *name, int levels);
// The path CfgPath answers, whatever its length, into whole: false when the item has no value.
bool CfgPathWhole(StrHierNode *node, const char *name, int levels, std::string *whole);
// The stem of a virtual-instrument node's dBase catalogue files: CfgPath(node, "DatabasePath",
// 3) followed by "/Database/" and the name of the node's parent. Null when the node has no
// DatabasePath or parent, or the stem exceeds CFG_PATH_MAX. Overwritten by the next call.
char *DbfFile(StrHierNode *node);
// The stem DbfFile answers, whatever its length, into stem: false when the node has no
// DatabasePath or parent.
bool DbfStem(StrHierNode *node, std::string *stem);
// The index-th value of item name in the node's own block; null when absent.
char *ValueFromItem(StrHierNode *node, const char *name, int index);

// Interface kept for older callers: SourceByStr over the projects with n names; the list
// reached by following n names from the projects (null when one is not found); the node's name.
StrHierNode *CfgStrHier(int n, ...);
LinkNode_s *CfgHierarchy(int n, ...);
char *CfgListName(StrHierNode *node);
