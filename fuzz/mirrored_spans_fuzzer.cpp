// libFuzzer target: the catalogue mirror's span arithmetic (UncoveredSpans) against a model of
// covered milliseconds. An input is a job's span and up to 16 recorded spans, each time five
// bytes: a year (2003, 2004 or 2005), a day of year picked from the days around month and year
// ends (day 366 only in the leap year 2004), and a millisecond of day picked from those around
// a second's and a day's ends or spread over the day. The parts the mirror would ask for must
// hold every millisecond of the job that no recorded span covers, and none that one covers: spans
// that meet at consecutive milliseconds leave nothing to ask between them, and a part next to a
// record stops a millisecond short of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "catalogue/promote/mirrored_spans.h"

namespace {

const long kMsecPerDay = 86400000;
const long kYears[] = {2003, 2004, 2005};
const long kDays[] = {1, 2, 31, 32, 100, 101, 364, 365, 366};
const long kMsecs[] = {0, 1, 999, 1000, 43200000, 86399000, 86399998, 86399999};

bool IsLeap(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A whole-millisecond count that runs on across days and years: the model's time line.
long long Ordinal(const SpanTime &t) {
  long long days = 0;
  for (long year = 2003; year < t.year; ++year) days += IsLeap(year) ? 366 : 365;
  return (days + t.day - 1) * kMsecPerDay + t.msec;
}

// Reads the times of an input, five bytes each.
struct Reader {
  const uint8_t *at;
  size_t left;

  bool Time(SpanTime *t) {
    if (left < 5) return false;
    t->year = kYears[at[0] % 3];
    t->day = kDays[at[1] % 9];
    if (t->day == 366 && !IsLeap(t->year)) t->day = 365;
    const unsigned spread = static_cast<unsigned>(at[3]) << 8 | at[4];
    t->msec = at[2] % 16 < 8 ? kMsecs[at[2] % 8] : static_cast<long>(spread) * 1318 % kMsecPerDay;
    at += 5;
    left -= 5;
    return true;
  }
  bool Span(CatalogueSpan *span) { return Time(&span->begin) && Time(&span->end); }
};

// Closed intervals of the model's time line.
struct Interval {
  long long first, last;
};

// The milliseconds of job that no recorded span covers, as intervals in time order.
std::vector<Interval> ModelUncovered(const std::vector<CatalogueSpan> &recorded,
                                     const CatalogueSpan &job) {
  long long first = Ordinal(job.begin), last = Ordinal(job.end);
  if (last < first) last = first;  // an end before the begin stands for the begin alone
  std::vector<Interval> uncovered = {{first, last}};
  for (const CatalogueSpan &r : recorded) {
    const long long from = Ordinal(r.begin), to = Ordinal(r.end);
    if (to < from) continue;  // covers nothing
    std::vector<Interval> left;
    for (const Interval &u : uncovered) {
      if (to < u.first || from > u.last) {
        left.push_back(u);
        continue;
      }
      if (u.first < from) left.push_back({u.first, from - 1});
      if (to < u.last) left.push_back({to + 1, u.last});
    }
    uncovered = left;
  }
  return uncovered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Reader reader{data, size};
  CatalogueSpan job;
  if (!reader.Span(&job)) return 0;
  std::vector<CatalogueSpan> recorded;
  for (CatalogueSpan span; recorded.size() < 16 && reader.Span(&span);) recorded.push_back(span);

  std::vector<Interval> asked;
  for (const CatalogueSpan &part : UncoveredSpans(recorded, job)) {
    const Interval interval = {Ordinal(part.begin), Ordinal(part.end)};
    if (interval.last < interval.first) std::abort();  // a part ends before it begins
    if (!asked.empty() && interval.first <= asked.back().last) std::abort();  // out of order
    asked.push_back(interval);
  }
  const std::vector<Interval> uncovered = ModelUncovered(recorded, job);
  // Every uncovered millisecond is asked for.
  for (const Interval &u : uncovered) {
    for (long long at = u.first; at <= u.last;) {
      const Interval *holding = nullptr;
      for (const Interval &a : asked)
        if (a.first <= at && at <= a.last) holding = &a;
      if (!holding) std::abort();
      at = holding->last + 1;
    }
  }
  // Every millisecond asked for is uncovered: each part lies within one uncovered interval.
  for (const Interval &a : asked) {
    bool within = false;
    for (const Interval &u : uncovered) within = within || (u.first <= a.first && a.last <= u.last);
    if (!within) std::abort();
  }
  return 0;
}
