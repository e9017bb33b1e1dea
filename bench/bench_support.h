// What every benchmark program shares: fixtures written by a child process (so that the
// writer's memory never counts as the measured code's), the peak resident memory of one
// benchmark, and a floor measured in the same program on the same bytes with the ratio of the
// benchmark's own time to it.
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
#include <limits>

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

// Wall time of a benchmark's loop: made before the loop, read after it.
class LoopTimer {
 public:
  LoopTimer() : start_(std::chrono::steady_clock::now()) {}
  // Seconds per iteration of the loop.
  double PerIteration(const benchmark::State &state) const {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    return state.iterations() > 0 ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Seconds per call of floor(): the best of several rounds of calls, each round at least
// 20 ms long.
template <typename Floor>
double FloorSeconds(Floor floor) {
  double best = std::numeric_limits<double>::max();
  for (int round = 0; round < 5; ++round) {
    long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> elapsed{};
    do {
      floor();
      ++calls;
      elapsed = std::chrono::steady_clock::now() - start;
    } while (elapsed.count() < 0.02);
    best = std::min(best, elapsed.count() / static_cast<double>(calls));
  }
  return best;
}

// Sets the counters floor_us (the floor's time per iteration in microseconds) and x_floor
// (the benchmark's own time per iteration over the floor's).
inline void ReportFloor(benchmark::State &state, double own_seconds, double floor_seconds) {
  state.counters["floor_us"] = floor_seconds * 1e6;
  state.counters["x_floor"] = floor_seconds > 0 ? own_seconds / floor_seconds : 0;
}

}  // namespace benchsupport
