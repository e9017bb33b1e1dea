// The process-wide cache of table values of text-format descriptions.
#include "desc/mube/mube_cache.h"

CacheType mube_table_cache;

CacheType::~CacheType() {
  while (!entries_.empty()) Remove(entries_.size() - 1);
}

void CacheType::Add(const DescStore *store, int field, short index, CacheValue value, bool owns) {
  entries_.push_back({store, field, index, value, owns});
}

const CacheValue *CacheType::Find(const DescStore *store, int field, short index) const {
  // Entries are searched in insertion order and Add never checks for duplicates, so a later entry
  // with the same three keys is never found.
  for (const Entry &entry : entries_) {
    if (entry.store == store && entry.field == field && entry.index == index) {
      return &entry.value;
    }
  }
  return nullptr;
}

void CacheType::Remove(size_t position) {
  if (position >= entries_.size()) return;
  // Only an owning entry's table is deleted, so count entries must be added with owns false.
  if (entries_[position].owns) delete entries_[position].value.table;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
}

void CacheType::RemoveStore(const DescStore *store) {
  // Walking from the end keeps the positions not yet visited valid after each erase.
  for (size_t position = entries_.size(); position-- > 0;) {
    if (entries_[position].store == store) Remove(position);
  }
}
