// The system calls of one dBase catalogue look-up, counted by running vexor_lookups under
// strace over a catalogue of a thousand entries: the table's header and the found entry's
// neighbours are read at known offsets, the index in one read, and a record already read is
// not read again. Calls that only manage memory are not counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "tests/catalogue/db/test_installation.h"
#include "tests/catalogue/db_sql/child_process.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

const int ABC = 2;
const int kEntries = 1000;
const size_t kMostCalls = 10;
const char kMark[] = "\"look-up mark\"";  // as strace shows the program's marks

// Entry i of ABC: it begins at hour i from 2004 day 1 on and lasts 90 minutes, so its last
// half hour overlaps the next entry.
zolk::fixtures::CatalogueTime BeginOf(int i) {
  return {2004, 1 + i / 24, (i % 24) * testinst::Msec(1, 0)};
}
// The time msec milliseconds after time (in the same year).
zolk::fixtures::CatalogueTime Later(zolk::fixtures::CatalogueTime time, long msec) {
  time.msec += msec;
  const long day = testinst::Msec(24, 0);
  time.day += static_cast<int>(time.msec / day);
  time.msec %= day;
  return time;
}

std::vector<zolk::fixtures::CatalogueEntry> HourlyEntries() {
  std::vector<zolk::fixtures::CatalogueEntry> entries;
  for (int i = 0; i < kEntries; ++i) {
    const zolk::fixtures::CatalogueTime begin = BeginOf(i),
                                        end = Later(begin, testinst::Msec(1, 30));
    entries.push_back(
        testinst::Entry("ABC", begin.year, begin.day, begin.msec, end.year, end.day, end.msec));
  }
  return entries;
}

// A span from entry i's begin plus `from` to its begin plus `to` (milliseconds), and the
// entry whose header file answers it (-1: none).
struct Span {
  const char *what;
  int entry;
  long from, to;
  int answer;
};

std::string HeaderFileOf(int i) {
  const zolk::fixtures::CatalogueTime begin = BeginOf(i);
  char name[32];
  std::snprintf(name, sizeof name, "ABC%04d%03d%04ldH", begin.year, begin.day,
                begin.msec / testinst::Msec(1, 0) * 100);
  return testinst::InsPostPath() + "/" + name;
}

// The system calls between the program's marks, one list per look-up.
std::vector<std::vector<std::string>> CallsPerLookUp(const std::string &trace) {
  std::ifstream in(trace);
  std::vector<std::vector<std::string>> lookUps;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find(kMark) != std::string::npos) {
      inside = !inside;
      if (inside) lookUps.emplace_back();
    } else if (inside) {
      lookUps.back().push_back(line);
    }
  }
  return lookUps;
}

std::string Joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

TEST(VexorCalls, ALookUpMakesAtMostTenSystemCalls) {
  testinst::Install();
  testinst::WriteInsCatalogue(HourlyEntries());
  const Span spans[] = {
      {"the exact begin of an entry", 500, 0, testinst::Msec(0, 10), 500},
      {"inside an entry, after its predecessor's end", 500, testinst::Msec(0, 40),
       testinst::Msec(0, 50), 500},
      {"inside the overlap: the earlier entry", 500, testinst::Msec(0, 10), testinst::Msec(0, 20),
       499},
      {"inside the first entry", 0, testinst::Msec(0, 10), testinst::Msec(0, 20), 0},
      {"inside the last entry", kEntries - 1, testinst::Msec(0, 40), testinst::Msec(0, 50),
       kEntries - 1},
      {"inside entries across the table", 123, testinst::Msec(0, 40), testinst::Msec(0, 50), 123},
      {"", 777, testinst::Msec(0, 40), testinst::Msec(0, 50), 777},
      {"", 778, testinst::Msec(0, 40), testinst::Msec(0, 50), 778},
      {"after the last entry", kEntries - 1, testinst::Msec(2, 0), testinst::Msec(3, 0), -1},
  };
  std::vector<std::string> argv = {"strace", "-qq", "-e", "trace=!%memory", "-o"};
  zolk::fixtures::ScratchDir scratch;
  const std::string trace = (scratch.path() / "trace").string();
  argv.push_back(trace);
  argv.push_back(ZOLK_VEXOR_LOOKUPS);
  argv.push_back(std::to_string(testinst::InsKey(ABC)));
  for (const Span &span : spans) {
    for (const zolk::fixtures::CatalogueTime &time :
         {Later(BeginOf(span.entry), span.from), Later(BeginOf(span.entry), span.to)}) {
      argv.push_back(std::to_string(time.year));
      argv.push_back(std::to_string(time.day));
      argv.push_back(std::to_string(time.msec));
    }
  }
  // LeakSanitizer does not run under ptrace: the traced program goes without it.
  const char *sanitizer = std::getenv("ASAN_OPTIONS");
  const sqltest::ChildOutcome run = sqltest::RunChild(
      argv, {{"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"}});
  testinst::RemoveInsCatalogue();
  ASSERT_TRUE(run.exited && run.status == 0) << "strace must be installed (scripts/setup.sh)\n"
                                             << run.err;

  const std::vector<std::vector<std::string>> calls = CallsPerLookUp(trace);
  ASSERT_EQ(calls.size(), std::size(spans)) << run.out;
  std::istringstream answers(run.out);
  for (size_t i = 0; i < std::size(spans); ++i) {
    const Span &span = spans[i];
    int status = 0;
    std::string path;
    answers >> status;
    std::getline(answers, path);
    if (span.answer < 0) {
      EXPECT_EQ(status, DB_NO_DATA) << span.what;
    } else {
      EXPECT_EQ(status, 1) << span.what;
      EXPECT_EQ(path, " " + HeaderFileOf(span.answer)) << span.what;
    }
    EXPECT_LE(calls[i].size(), kMostCalls) << span.what << " (entry " << span.entry << "):\n"
                                           << Joined(calls[i]);
  }
}

}  // namespace
