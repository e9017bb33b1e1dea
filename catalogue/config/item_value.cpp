// Blocks of configuration item records.
#include "catalogue/config/item_value.h"

#include <cstdlib>
#include <cstring>

static void DestroyItemValueBlock(void *first) {
  DestroyItemValue(static_cast<ItemValue *>(first));
}

ItemValue *CreateItemValue(int n) {
  if (n <= 0) return nullptr;
  // Each record is zeroed, so every record's block, name, values and count start empty. Only the
  // first record gets the BlockInfo below.
  ItemValue *block =
      static_cast<ItemValue *>(std::calloc(static_cast<size_t>(n), sizeof(ItemValue)));
  BlockInfo *info = static_cast<BlockInfo *>(std::malloc(sizeof(BlockInfo)));
  if (!block || !info) {
    std::free(block);
    std::free(info);
    return nullptr;
  }
  info->count = n;
  info->destroy = DestroyItemValueBlock;
  block->block = info;
  // Chains the records in array order. The last record's next stays null.
  for (int i = 0; i + 1 < n; ++i) block[i].next = &block[i + 1];
  return block;
}

void DestroyItemValue(ItemValue *block) {
  // Only the first record of a block carries block. Passing any other record frees nothing.
  if (!block || !block->block) return;
  for (int i = 0; i < block->block->count; ++i) {
    ItemValue &record = block[i];
    for (int v = 0; v < record.count; ++v) std::free(record.values[v]);
    std::free(record.values);
    std::free(record.name);
  }
  std::free(block->block);
  std::free(block);
}

char *FindItemValue(ItemValue *record, const char *name, int index) {
  if (!name || index < 0) return nullptr;
  for (; record; record = record->next)
    if (record->name && std::strcmp(record->name, name) == 0)
      return index < record->count ? record->values[index] : nullptr;
  return nullptr;
}
