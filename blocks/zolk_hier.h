// Walking the source tree: the configuration hierarchy from the projects down to the virtual
// instruments, continued below each virtual instrument by nodes made on first demand from its
// KEBO description. The made nodes are appended to the configuration hierarchy and stay there
// until the process ends, so a second visit asks KEBO nothing; a node whose KEBO query failed
// keeps no children and is asked again on its next visit.
#pragma once

#include "blocks/zolk_source.h"
#include "catalogue/util/linklist.h"
#include "catalogue/util/strhier.h"

// The child of node named name, or for a null node the project of that name, with its own
// children made (ZolkNextItems); null when there is no such node.
StrHierNode *ZolkNextHier(StrHierNode *node, const char *name);

// The children of node (StrHierNode*), made on first demand; the projects for a null node.
// Below a virtual instrument: its data types (KEBO kind 1); for calibration data the
// calibration sets (8), the groups of a set's sensors (11, or all groups, 13, when the set
// gives none) and the set's components of a group (12); for the other data types but mode
// data the groups (13) and their components (14); for mode data the mode names (32). The
// levels that end the walk have no children.
LinkNode_s *ZolkNextItems(StrHierNode *node);

// The choices of level under the current choice above it: climbs from node while its level is
// level or deeper and answers ZolkNextItems of the node reached (the projects for level 0).
LinkNode_s *ZolkPrevItems(StrHierNode *node, int level);

// A new sensor source in which the item of each level from node's level up to the project
// holds that node's number and name (items of deeper levels unset), with its data key computed
// (0 unless the virtual instrument is set). A null node gives an empty source with key 0. Free
// it with ZolkSensorSourceDestroy.
ZolkSensorSource *ZolkSensorSourceFromStrHier(const StrHierNode *node);

// Appends to node one child per choice of the KEBO query kind (KeboGet) for node's sensor
// source, named and numbered as the choice; a failed query or no choices append nothing.
void KeboToStrHier(StrHierNode *node, int kind);
