// Configuration items of one hierarchy node: a block of ItemValue records, one per item name,
// each with its list of value texts.
#pragma once
#include "catalogue/util/ormak_types.h"

struct ItemValue {
  BlockInfo *block;  // set in the first record only: record count and DestroyItemValue
  char *name;        // the item's name (owned)
  char **values;     // the item's value texts at this node (owned)
  int count;         // number of values
  ItemValue *next;   // the following record of the block, null in the last
};

// A zero-filled block of n records chained by next, with its BlockInfo; null for n not above 0
// or when allocation fails.
ItemValue *CreateItemValue(int n);
// Frees every record's values, value array and name, then the block and its BlockInfo.
void DestroyItemValue(ItemValue *block);
// The index-th value (from 0) of the item called name in the block starting at record; null
// when the item is absent or has no more than index values.
char *FindItemValue(ItemValue *record, const char *name, int index);
