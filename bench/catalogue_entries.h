// The catalogue the catalogue look-up benchmarks search: kEntries entries of one source, one
// hour each from 2000 on (365 days a year), written by a child process so that the peak
// memory the benchmarks report is the look-ups' own.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "tools/fixtures/catalogue_writer.h"

namespace benchcatalogue {

const int kEntries = 100000;
const long kHour = 3600000;

// The begin of entry i: hour i from 2000 day 1 on.
inline zolk::fixtures::CatalogueTime TimeOfEntry(int i) {
  return {2000 + i / (365 * 24), 1 + (i % (365 * 24)) / 24, (i % 24) * kHour};
}

// The kEntries entries, each of virtualName and dataKey and lasting an hour less a millisecond.
inline std::vector<zolk::fixtures::CatalogueEntry> HourlyEntries(const std::string &virtualName,
                                                                 DataKey dataKey) {
  std::vector<zolk::fixtures::CatalogueEntry> entries(kEntries);
  for (int i = 0; i < kEntries; i++) {
    const zolk::fixtures::CatalogueTime begin = TimeOfEntry(i);
    zolk::fixtures::CatalogueEntry &entry = entries[i];
    entry.virtualName = virtualName;
    entry.dataKey = dataKey;
    entry.begin = begin;
    entry.end = {begin.year, begin.day, begin.msec + kHour - 1};
  }
  return entries;
}

// Runs write(root) in a child process and waits for it; aborts when it fails.
inline void WriteInChild(const std::function<void(const std::string &)> &write,
                         const std::string &root) {
  pid_t writer = fork();
  if (writer == 0) {
    write(root);
    _exit(0);
  }
  int status = 0;
  if (writer < 0 || waitpid(writer, &status, 0) != writer || status != 0) std::abort();
}

// Sets the counter peak_MB to the process's peak resident memory.
inline void ReportPeakMemory(benchmark::State &state) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace benchcatalogue
