// Writes the seed corpus of a description-file fuzz target with the fixture writers:
//   desc_fuzz_seeds kebo|mube <directory>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/fixtures/kebo_writer.h"
#include "tools/fixtures/mube_text_writer.h"

namespace {

using namespace zolk::fixtures;

// Both languages get two blocks, named KeboBlockName("X") for KEBO and "M" for MUBE; only MUBE
// gets a third block with float and char arrays.
std::vector<DescBlock> SeedBlocks(bool kebo) {
  // The sensor struct nests another struct beside int, string, int-array and char fields.
  DescField sensor =
      StructField("Sensor0", {IntField("kebo_sensor_num", 0), StringField("name", "Sensor A"),
                              IntArray("unit_number", {0, 1, 2}), CharField("source", 'V'),
                              StructField("Unit1", {IntField("id", 7)})});
  std::vector<DescBlock> blocks = {
      {kebo ? KeboBlockName("X") : "M", {IntField("num_sensors", 1), sensor}},
      {kebo ? KeboBlockName("X") : "M",
       {IntField("mask", 0x7fff), StringArray("names", {"a", "b'", "c\""}),
        FloatField("version", 2.5f), CharField("cyclic", 'Y')}},
  };
  if (!kebo) {
    blocks.push_back({"M",
                      {IntField("n_sensors", 2), FloatArray("values", {0.5f, -1e-3f, 3.0f}),
                       CharArray("scale", {'a', 'b'})}});
  }
  return blocks;
}

}  // namespace

int main(int argc, char **argv) {
  // The first argument must be kebo or mube; otherwise the program prints usage and exits with 2.
  if (argc != 3 || (std::string(argv[1]) != "kebo" && std::string(argv[1]) != "mube")) {
    std::fprintf(stderr, "usage: %s kebo|mube <directory>\n", argv[0]);
    return 2;
  }
  bool kebo = std::string(argv[1]) == "kebo";
  int n = 0;
  for (const DescBlock &block : SeedBlocks(kebo)) {
    // Files are named seed0, seed1 and so on, one per block, in the given directory.
    std::string path = std::string(argv[2]) + "/seed" + std::to_string(n++);
    if (kebo) {
      WriteKeboFile(path, block);
    } else {
      WriteMubeTextFile(path, block);
    }
  }
  return 0;
}
