// The process-wide cache of table values read from text-format descriptions: the whole array
// of a table's values (field 66) and its element count (field 53), kept per description and
// table so that every later window of the table costs one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "desc/desc_store.h"

// A table's values as cached: its unfilled leading elements (all 0) are counted, not held.
struct CachedTable {
  int64_t leading;              // elements before the values
  std::vector<int32_t> values;  // the elements after them
};

// The value of an entry: an owned table of values (field 66) or a count (field 53).
union CacheValue {
  CachedTable *table;
  intptr_t count;
};

class CacheType {
 public:
  CacheType() = default;
  CacheType(const CacheType &) = delete;
  CacheType &operator=(const CacheType &) = delete;
  // Frees every owned array.
  virtual ~CacheType();

  // Appends an entry; owns: the cache frees value.table when the entry goes.
  void Add(const DescStore *store, int field, short index, CacheValue value, bool owns);

  // The value of the first entry with these three keys, or null.
  const CacheValue *Find(const DescStore *store, int field, short index) const;

  // Frees the value of the entry at position when owned and erases the entry.
  void Remove(size_t position);

  // Removes every entry of one description (called before the description is deleted).
  void RemoveStore(const DescStore *store);

  // Number of entries.
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    const DescStore *store;
    int field;
    short index;
    CacheValue value;
    bool owns;
  };
  std::vector<Entry> entries_;
};

// The one cache of the process.
extern CacheType mube_table_cache;
