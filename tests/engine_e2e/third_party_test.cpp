// The products read by third-party readers: the label by the PVL parser @cumulus/pvl (installed
// into the build tree with npm by the test that sets up this one), the table by Python's csv
// module; third_party_check.py says what must agree.
#include <gtest/gtest.h>

#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/product.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;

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
    EXPECT_EQ(ThirdPartyCheck(installation.Work(), "ABC20040050307E_FLUS01", installation.root()),
              "")
        << "quality " << quality;
  }
}

}  // namespace
}  // namespace e2e
