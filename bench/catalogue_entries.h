// The catalogues the catalogue look-up benchmarks search: entries of one source, one hour each
// from 2000 on (365 days a year), at sizes from a thousand to a million entries.
#pragma once

#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "tools/fixtures/catalogue_writer.h"

namespace benchcatalogue {

// The catalogue sizes measured.
const int kSizes[] = {1000, 10000, 100000, 1000000};
const long kHour = 3600000;

// The begin of entry i: hour i from 2000 day 1 on.
inline zolk::fixtures::CatalogueTime TimeOfEntry(int i) {
  return {2000 + i / (365 * 24), 1 + (i % (365 * 24)) / 24, (i % 24) * kHour};
}

// count entries, each of virtualName and dataKey and lasting an hour less a millisecond.
inline std::vector<zolk::fixtures::CatalogueEntry> HourlyEntries(const std::string &virtualName,
                                                                 DataKey dataKey, int count) {
  std::vector<zolk::fixtures::CatalogueEntry> entries(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) {
    const zolk::fixtures::CatalogueTime begin = TimeOfEntry(i);
    zolk::fixtures::CatalogueEntry &entry = entries[static_cast<size_t>(i)];
    entry.virtualName = virtualName;
    entry.dataKey = dataKey;
    entry.begin = begin;
    entry.end = {begin.year, begin.day, begin.msec + kHour - 1};
  }
  return entries;
}

// The name of the instrument whose catalogue holds count entries.
inline std::string InstrumentOf(int count) { return "I" + std::to_string(count); }

}  // namespace benchcatalogue
