// What every benchmark program shares: fixtures written by a child process (so that the
// writer's memory never counts as the measured code's), the peak resident memory of one
// benchmark, and a floor measured in the same program on the same bytes, the benchmark's own
// work and the floor timed alike, in turns, with the ratio of their medians.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace benchsupport {

// Runs write() in a child process and waits for it; aborts when it fails.
inline void WriteInChild(const std::function<void()> &write) {
  std::fflush(nullptr);
  pid_t writer = fork();
  if (writer == 0) {
    write();
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  if (writer < 0 || waitpid(writer, &status, 0) != writer || status != 0) std::abort();
}

// Starts a fresh peak: freed heap goes back to the system and the kernel's high-water mark
// of resident memory is set to what is resident now.
inline void ResetPeakMemory() {
  malloc_trim(0);
  if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// The resident high-water mark of the process in MiB (since the last ResetPeakMemory).
inline double PeakMemoryMiB() {
  FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib / 1024.0;
}

// Sets the counter peak_MiB.
inline void ReportPeakMemory(benchmark::State &state) {
  state.counters["peak_MiB"] = PeakMemoryMiB();
}

// Heap bytes in use now.
inline double HeapMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Runs a() and b() `pairs` times each in an order that cancels a steady drift of the machine's
// speed and whatever one leaves behind for the next (caches, pages): a b, b a, a b, b a, ...
template <typename A, typename B>
void InTurns(int pairs, A &&a, B &&b) {
  for (int pair = 0; pair < pairs; ++pair) {
    if (pair % 2 == 0) {
      a();
      b();
    } else {
      b();
      a();
    }
  }
}

// The median of a set of numbers (of the middle two for an even count).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds per call of work() over one round of calls at least 20 ms long.
template <typename Work>
double RoundSeconds(Work &&work) {
  long calls = 0;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> elapsed{};
  do {
    work();
    ++calls;
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed.count() < 0.02);
  return elapsed.count() / static_cast<double>(calls);
}

// Seconds per call of a benchmark's own work and of its floor, measured alike: rounds of each
// taken in turns (InTurns), the median round of each.
struct MedianSeconds {
  double own;
  double floor;
};
template <typename Own, typename Floor>
MedianSeconds MedianRounds(Own &&own, Floor &&floor) {
  const int kRounds = 6;
  std::vector<double> owns, floors;
  InTurns(
      kRounds, [&] { owns.push_back(RoundSeconds(own)); },
      [&] { floors.push_back(RoundSeconds(floor)); });
  return {Median(owns), Median(floors)};
}

// Sets the counters own_us and floor_us (the medians of MedianRounds in microseconds per call)
// and x_floor (own_us over floor_us); nothing after a benchmark that failed.
template <typename Own, typename Floor>
void ReportFloor(benchmark::State &state, Own &&own, Floor &&floor) {
  if (state.error_occurred()) return;
  const MedianSeconds medians = MedianRounds(own, floor);
  state.counters["own_us"] = medians.own * 1e6;
  state.counters["floor_us"] = medians.floor * 1e6;
  state.counters["x_floor"] = medians.floor > 0 ? medians.own / medians.floor : 0;
}

// Runs own() in the benchmark's loop (left when it fails), sets peak_MiB (the peak since the
// last ResetPeakMemory) and then the floor's counters (ReportFloor) with the floor that
// makeFloor() answers, made only then so that its memory never counts as own's.
template <typename Own, typename MakeFloor>
void RunWithFloor(benchmark::State &state, Own &&own, MakeFloor &&makeFloor) {
  for (auto _ : state) {
    own();
    if (state.error_occurred()) break;
  }
  ReportPeakMemory(state);
  auto floor = makeFloor();
  ReportFloor(state, own, floor);
}

}  // namespace benchsupport
