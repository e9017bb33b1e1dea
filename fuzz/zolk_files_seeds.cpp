// Writes the seed corpus of the ZOLK file fuzz target into the directory named by the last
// argument: well-formed file pairs of every layout from the ZOLK writer, with the record
// endings and header changes the reader knows (data files of nothing but their end marker
// among them), read under the layout's own description, under that description written out in
// the input (text and binary).
#include <fstream>
#include <string>

#include "fuzz/zolk_files_fuzz.h"
#include "tools/fixtures/mube_binary_writer.h"
#include "tools/fixtures/mube_text_writer.h"

namespace {

// A header record of the layout's day listing every sensor by index and steps 0, 2, 4 and so on;
// the tensor layout also gives each step an element of a rank-2 shape, (0,0), (1,0), (0,1), (1,1)
// for four steps.
zolk::fixtures::ZolkHeaderRecord Header(int which, int steps) {
  const zolksrc::Layout layout = zolkfuzz::LayoutOf(which);
  zolk::fixtures::ZolkHeaderRecord header;
  header.year = zolkfuzz::kYear;
  header.day = zolkfuzz::DayOf(which);
  header.accumTime = 500;
  header.latency = 20000;
  header.statusBytes = {1, 2};
  for (int q = 0; q < layout.n_sensors; ++q) header.sensors.push_back(int16_t(q));
  for (int s = 0; s < steps; ++s) header.steps.push_back(int16_t(2 * s));
  if (which == zolkfuzz::kTensorLayout) {
    header.tensor = true;
    header.rank = 2;
    for (int s = 0; s < steps; ++s) header.elements.push_back({s % 2, s / 2});
  }
  return header;
}

// Calibration elements per group of layout 0 for a sweep of `steps`.
std::array<size_t, 4> CalCounts(int steps) {
  // Counts grow with the sweep: 5 steps give 1, 3, 3 and 6 elements, 4 steps give 1, 2, 3 and 6.
  const size_t n = 3;
  return {1, size_t((steps + 1) / 2), n, n * size_t((steps + 2) / 3)};
}

// A file pair of records two seconds apart from 01:00 of the day, ended by the given marker;
// ending 0 writes no marker.
zolk::fixtures::ZolkFilePair Pair(int which, int records, int32_t ending, bool header_change) {
  const zolksrc::Layout layout = zolkfuzz::LayoutOf(which);
  const auto description = zolkfuzz::DescriptionOf(which);
  zolk::fixtures::ZolkFilePair files(zolksrc::RecordLayout(description));
  const int short_steps = layout.swp_len - 1;
  const int32_t full = files.AddHeader(Header(which, layout.swp_len));
  // With no header change the second offset is the first, so every record points at the one
  // full-length header.
  const int32_t shorter = header_change ? files.AddHeader(Header(which, short_steps)) : full;
  for (int r = 0; r < records; ++r) {
    // With a header change the second half of the records, 6 to 11 of 12, uses the header one step
    // shorter.
    const bool later = r >= records / 2;
    const int steps = later && header_change ? short_steps : layout.swp_len;
    zolk::fixtures::ZolkDataRecord record;
    record.timeMs = uint32_t(3600000 + 2000 * r);
    // Every third record, from the first on, has a spin period of 0.
    record.spinPeriod = r % 3 == 0 ? 0 : 4000;
    record.spinStart = uint32_t(3000000 + 900 * r);
    record.nsec = 250000;
    record.setCount = layout.max_nss;
    for (int set = 0; set < layout.max_nss; ++set) {
      record.headerOffsets.push_back(later ? shorter : full);
      zolk::fixtures::ZolkSensorSet values;
      for (int v = 0; v < layout.n_sensors * steps; ++v)
        values.values.push_back(uint32_t(r + v) & 0x7);
      if (which == 0) {
        const auto counts = CalCounts(steps);
        // Only layout 0 carries calibration values; group g holds CalCounts(steps)[g] copies of g
        // + 1.
        for (size_t g = 0; g < 4; ++g) values.cal[g].assign(counts[g], uint32_t(g + 1));
      }
      record.sets.push_back(values);
    }
    files.AddRecord(record);
  }
  if (ending != 0) files.EndWithMarker(ending);
  return files;
}

void WriteSeed(const std::string &directory, const std::string &name, const std::string &input) {
  std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(input.data(), std::streamsize(input.size()));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 1;
  // The directory is the last argument, so any arguments before it are ignored.
  const std::string directory = argv[argc - 1];
  int n = 0;
  for (int which = 0; which < zolkfuzz::kLayouts; ++which) {
    const struct {
      int records;
      int32_t ending;
      bool header_change;
    } variants[] = {{20, zolk::fixtures::ZOLK_NEXT_FILE_OFFSET, false},
                    {12, zolk::fixtures::ZOLK_LOS_OFFSET, true},
                    {3, 0, false},
                    {0, zolk::fixtures::ZOLK_LOS_OFFSET, false},
                    {0, zolk::fixtures::ZOLK_NEXT_FILE_OFFSET, false}};
    const auto description = zolkfuzz::DescriptionOf(which);
    // Index 0 is empty, so the target writes the layout's own text description; index 1 is the
    // same description as text, index 2 as binary bytes.
    const std::string descriptions[] = {
        "", zolk::fixtures::MubeText(zolk::fixtures::MubeDescriptionBlock(description)),
        zolk::fixtures::MubeBinaryBytes(zolk::fixtures::MubeBinaryImageOf(description))};
    for (const auto &v : variants) {
      const auto files = Pair(which, v.records, v.ending, v.header_change);
      for (int seed = 0; seed < 3; ++seed) {
        zolkfuzz::Parts parts;
        // Adding multiples of kLayouts keeps the layout after Split's modulo but changes the
        // layout byte's upper bits, which the fuzz target shifts down into its read seed.
        parts.which = which + zolkfuzz::kLayouts * seed;
        // Only the binary bytes are flagged as binary, matching descriptions[seed].
        parts.binary = seed == 2;
        parts.header = files.headerBytes();
        parts.description = descriptions[seed];
        parts.data = files.dataBytes();
        // Five variants, three descriptions and three layouts give 45 seeds, named seed0 to
        // seed44.
        WriteSeed(directory, "seed" + std::to_string(n++), zolkfuzz::Input(parts));
      }
    }
  }
  return 0;
}
