// The products read by third-party readers: the label by the PVL parser @cumulus/pvl (installed
// into the build tree with npm by the test that sets up this one), the table by Python's csv
// module; third_party_check.py says what must agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/engine_e2e/sources.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;

// Runs the check on a product of the work directory: "" when it passes, else what it printed.
std::string Check(const Installation &installation, const std::string &base) {
  const std::string output = (installation.root() / "check.out").string();
  const std::string command = std::string("python3 '") + std::getenv("ZOLK_SOURCE_DIR") +
                              "/tests/engine_e2e/third_party_check.py' '" +
                              (installation.Work() / (base + ".LBL")).string() + "' '" +
                              (installation.Work() / (base + ".CSV")).string() + "' '" +
                              ZOLK_NODE_MODULES + "' > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(output);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return status == 0 ? "" : text.empty() ? "the check failed" : text;
}

TEST(ThirdPartyReaders, LabelAndTableAgree) {
  for (bool quality : {true, false}) {
    Installation installation;
    SourceOptions options;
    options.quality = quality;
    options.modes = true;
    options.calibration = true;
    installation.Write(RegularSource(options, 5, Msec(3, 7, 30), 10000));
    JobFileDesc job = Job("ABC", "2004005 03 07 30", 3 * 3600 + 7 * 60 + 30, "2004005 04 00 00",
                          4 * 3600, {JobSensorItem(0, -1, kCalibrationRows), JobSensorItem(1)});
    job.labels.instrumentHostName = std::string(60, 'H');
    job.labels.note = "A note, \"quoted\" words; $FILE_NAME\nfrom $START_TIME to $STOP_TIME.";
    const RunResult run = installation.Convert("third.Z2P", job);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(Check(installation, "ABC20040050307E_FLUS01"), "") << "quality " << quality;
  }
}

}  // namespace
}  // namespace e2e
