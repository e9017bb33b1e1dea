// A conversion end to end: one source, two items, a day of data across two files.
#include <gtest/gtest.h>

#include "tests/engine_e2e/sources.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;

TEST(Conversion, Smoke) {
  Installation installation;
  SourceOptions options;
  installation.Write(RegularSource(options, 3, Msec(3, 7, 30), 10000));
  const RunResult run =
      installation.Convert("job.Z2P", Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00",
                                          4 * 3600, {JobSensorItem(0), JobSensorItem(1)}));
  std::cout << run.status << "\n" << run.out << "\n" << run.err << "\n";
  for (const auto &entry : std::filesystem::directory_iterator(installation.Work()))
    std::cout << entry.path() << "\n" << installation.WorkFile(entry.path().filename()) << "\n";
}

}  // namespace
}  // namespace e2e
