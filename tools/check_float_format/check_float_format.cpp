// Compares the table's "%13.6e" formatter with printf("%13.6e", (double)f) for every one of the
// 2^32 float bit patterns, split over threads, and prints the number of mismatches (the first
// few with their texts) and the time taken. Exit status 0 when there are none.
//
//     check_float_format [threads]      (default 4)
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/float_format.h"

namespace {

constexpr uint64_t kPatterns = uint64_t(1) << 32;
constexpr int kShownMismatches = 10;

std::mutex shown_lock;
int shown = 0;

// Counts the mismatches among the patterns [first, last).
uint64_t CheckRange(uint64_t first, uint64_t last) {
  uint64_t mismatches = 0;
  for (uint64_t pattern = first; pattern < last; ++pattern) {
    const uint32_t bits = static_cast<uint32_t>(pattern);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char expected[64], ours[Z2P_E13_6_ROOM + 1];
    const int length =
        std::snprintf(expected, sizeof expected, "%13.6e", static_cast<double>(value));
    const char *end = Z2P_format_e13_6(ours, value);
    if (end - ours == length && std::memcmp(ours, expected, static_cast<size_t>(length)) == 0)
      continue;
    ++mismatches;
    std::lock_guard<std::mutex> hold(shown_lock);
    if (shown++ < kShownMismatches)
      std::printf("mismatch 0x%08x: printf \"%s\", ours \"%.*s\"\n", bits, expected,
                  static_cast<int>(end - ours), ours);
  }
  return mismatches;
}

}  // namespace

int main(int argc, char **argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 4;
  if (threads < 1 || threads > 256) {
    std::fprintf(stderr, "usage: check_float_format [threads 1-256]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::atomic<uint64_t> mismatches{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    const uint64_t first = kPatterns * uint64_t(t) / uint64_t(threads);
    const uint64_t last = kPatterns * uint64_t(t + 1) / uint64_t(threads);
    workers.emplace_back([first, last, &mismatches] { mismatches += CheckRange(first, last); });
  }
  for (std::thread &worker : workers) worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("patterns: %llu, mismatches: %llu, threads: %d, seconds: %.1f\n",
              static_cast<unsigned long long>(kPatterns),
              static_cast<unsigned long long>(mismatches.load()), threads, seconds);
  return mismatches == 0 ? 0 : 1;
}
