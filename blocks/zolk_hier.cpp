// Walking the source tree: children from the configuration, and below a virtual instrument
// from its KEBO description, made once and kept in the hierarchy.
#include "blocks/zolk_hier.h"

#include "blocks/kebo_choices.h"
#include "blocks/zolk_levels.h"
#include "catalogue/config/config_hierarchy.h"
#include "desc/kebo/kebo_codes.h"

namespace {

// The KEBO query kind that makes the children of a node whose own level is followed by next,
// for the calibration groups first (the fallback to all groups is left to the caller); -1 when
// the children of such a node do not come from KEBO.
int ChildKind(int next, int dataType) {
  if (next == ZL_DATA_TYPE) return KC_DATA_TYPES;
  if (dataType == KDT_CAL) {
    switch (next) {
      case ZL_CAL_CAL_SET:
        return KC_CAL_SETS;
      case ZL_CAL_GROUP:
        return KC_CAL_GROUPS;
      case ZL_CAL_SENSOR:
        return KC_CAL_COMPONENTS;
      default:
        return -1;
    }
  }
  if (dataType == KDT_MODE) return next == ZL_MODE_NAME ? KC_MODES : -1;
  switch (next) {
    case ZL_SENSOR_GROUP:
    case ZL_SCAN_GROUP:
      return KC_GROUPS;
    case ZL_SENSOR_COMPONENT:
    case ZL_SCAN_SENSOR:
      return KC_COMPONENTS;
    default:
      return -1;
  }
}

}  // namespace

StrHierNode *ZolkNextHier(StrHierNode *node, const char *name) {
  StrHierNode *found =
      node != nullptr
          ? StrHierFindByStr(node, name)
          : static_cast<StrHierNode *>(LinkFind(CfgProjects(), name, StrHierCompareStr));
  if (found != nullptr) ZolkNextItems(found);
  return found;
}

LinkNode_s *ZolkNextItems(StrHierNode *node) {
  if (node == nullptr) return CfgProjects();
  if (node->children != nullptr) return node->children;
  const int dataType = DataTypeOf(node);
  const int kind = ChildKind(ZolkNextLevel(ZolkLevelOf(node), dataType), dataType);
  if (kind < 0) return nullptr;
  KeboToStrHier(node, kind);
  if (node->children == nullptr && kind == KC_CAL_GROUPS) KeboToStrHier(node, KC_GROUPS);
  return node->children;
}

LinkNode_s *ZolkPrevItems(StrHierNode *node, int level) {
  while (node != nullptr && ZolkLevelOf(node) >= level) node = node->parent;
  return ZolkNextItems(node);
}

ZolkSensorSource *ZolkSensorSourceFromStrHier(const StrHierNode *node) {
  ZolkSensorSource *source = ZolkSensorSourceCreate();
  for (; node != nullptr; node = node->parent) {
    Data *item = ZolkLevelData(source, ZolkLevelOf(node));
    if (item == nullptr) continue;
    item->value = node->number;
    DataSetText(item, node->name);
  }
  ZolkSensorValidate(source);
  return source;
}

void KeboToStrHier(StrHierNode *node, int kind) {
  ZolkSensorSourcePtr source(ZolkSensorSourceFromStrHier(node));
  KeboChoices choices;
  if (KeboGet(source.get(), kind, &choices) <= 0) return;
  for (const KeboChoice &choice : choices)
    StrHierAddChildPair(node, choice.name.c_str(), choice.number);
}
