// The label's line breaker on long texts: a DESCRIPTION of one line of words (256 KiB to 2 MiB)
// written into the label through Z2P_PDS_label_description, which breaks it into lines of at
// most 77 characters, and the same words broken by Z2P_PDS_label_string_breakup alone. The time
// per byte stays the same at every size (bytes_per_second). The floor is a plain copy of the
// same text into a string; own_us, floor_us, x_floor and peak_MiB as in bench_support.h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "engine/job.h"
#include "engine/label_writer.h"
#include "engine/pds_data.h"
#include "engine/time_block.h"

namespace {

// Words of 1 to 12 letters with single blanks between them, length bytes in all.
std::string WordsText(size_t length) {
  std::mt19937 random(106);
  std::string text;
  text.reserve(length);
  while (text.size() < length) {
    text.append(1 + random() % 12, static_cast<char>('a' + random() % 26));
    text += ' ';
  }
  text.resize(length);
  return text;
}

// Runs write (which appends to label) in the benchmark's loop and against the floor, a plain
// copy of text; sets the bytes processed.
template <typename Write>
void Measure(benchmark::State &state, const std::string &text, std::string *label, Write write) {
  const auto once = [&] {
    label->clear();
    write();
    benchmark::DoNotOptimize(label->data());
  };
  std::string copy;
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(state, once, [&] {
    return [&] {
      copy.assign(text);
      benchmark::DoNotOptimize(copy.data());
    };
  });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The job's DESCRIPTION written into the label: split into its lines, placeholders replaced,
// broken.
void BM_LabelDescription(benchmark::State &state) {
  const std::string text = WordsText(static_cast<size_t>(state.range(0)) * 1024);
  ZOLKtoPDSdata job;
  job.getFileAttData()->setDescription(text.c_str());
  Time_Block samples;
  std::string label;
  Measure(state, text, &label, [&] { Z2P_PDS_label_description(&job, &label, &samples); });
  state.counters["label_lines"] = static_cast<double>(std::count(label.begin(), label.end(), '\n'));
}

// The line breaker alone on one text line of the same words.
void BM_LabelBreakup(benchmark::State &state) {
  const std::string text =
      "\r\n    " + WordsText(static_cast<size_t>(state.range(0)) * 1024) + "\"";
  std::string label;
  Measure(state, text, &label, [&] {
    Z2P_PDS_label_string_breakup(nullptr, &label, text.c_str(), static_cast<int>(text.size()), 1);
  });
}

// The text sizes in KiB.
void Sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgName("KiB");
  for (int kib : {256, 512, 1024, 2048}) benchmark->Arg(kib);
}

}  // namespace

BENCHMARK(BM_LabelDescription)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelBreakup)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
