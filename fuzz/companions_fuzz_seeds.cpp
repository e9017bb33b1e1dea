// Writes the seed corpus of the companion fuzz target into the directory named by the last
// argument: the companion installation's own field and potential files, and the same with the
// potential files left as they are.
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/companions_fuzz.h"

int main(int argc, char **argv) {
  if (argc < 2) return 1;
  const std::string directory = argv[argc - 1];
  const std::vector<std::string> files = compfuzz::OriginalBytes();
  const std::vector<std::vector<std::string>> seeds = {files, {files[0], files[1]}};
  int n = 0;
  for (const auto &seed : seeds) {
    std::ofstream out(directory + "/seed" + std::to_string(n++), std::ios::binary);
    const std::string input = compfuzz::Input(seed);
    out.write(input.data(), std::streamsize(input.size()));
  }
  return 0;
}
