// The engine steps the Data Items dialog uses before a conversion: the QVT flag of a sensor
// from its KEBO SOURCE flag, the job's time range for the reader, and the default DESCRIPTION
// and NOTE texts from the data key.
#include <gtest/gtest.h>

#include <string>

#include "blocks/zolk_time.h"
#include "engine/job.h"
#include "engine/label_defaults.h"
#include "engine/qvt_flag.h"
#include "engine/time_range.h"
#include "tests/engine/job_installation.h"

namespace {

using namespace zolk::fixtures;

class ItemSteps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    jobtest::Install();
    KeboInstrumentDesc in;
    in.vinst = "ABC";
    const std::optional<char> flags[] = {'S', 's', 'V', std::nullopt};
    for (int i = 0; i < 4; ++i) {
      KeboSensorDesc sensor;
      sensor.kebo_num = i;
      sensor.mube_num = i;
      sensor.source = flags[i];
      in.sensors.push_back(sensor);
    }
    jobtest::WriteKebo(in);
  }
};

TEST_F(ItemSteps, QvtFlagIsSetBySourceFlagsBeginningWithS) {
  const DataKey key = jobtest::KeyOf("ABC");
  const struct Case {
    int sensor, status;
    uint8_t flag;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {3, -601, 7}};  // 7: left alone
  for (const Case &c : cases) {
    uint8_t flag = 7;
    EXPECT_EQ(Z2P_get_qvt_flag(key, &flag, c.sensor), c.status) << c.sensor;
    EXPECT_EQ(flag, c.flag) << c.sensor;
  }
  uint8_t flag = 7;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Z2P_get_qvt_flag(jobtest::KeyOf("ABF"), &flag, 0), -588);  // no KEBO file
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(flag, 7);
}

struct Range {
  int16_t beginYear, beginDay;
  int32_t beginSeconds, beginNanoseconds;
  int16_t endYear, endDay;
  int32_t endSeconds, endNanoseconds;
  bool operator==(const Range &o) const {
    return beginYear == o.beginYear && beginDay == o.beginDay && beginSeconds == o.beginSeconds &&
           beginNanoseconds == o.beginNanoseconds && endYear == o.endYear && endDay == o.endDay &&
           endSeconds == o.endSeconds && endNanoseconds == o.endNanoseconds;
  }
};
std::ostream &operator<<(std::ostream &out, const Range &r) {
  return out << r.beginYear << "/" << r.beginDay << " " << r.beginSeconds << "."
             << r.beginNanoseconds << " - " << r.endYear << "/" << r.endDay << " " << r.endSeconds
             << "." << r.endNanoseconds;
}

Range RangeOf(ZOLKtoPDSdata &job) {
  Range r{};
  Z2P_get_time_range(&job, &r.beginYear, &r.beginDay, &r.beginSeconds, &r.beginNanoseconds,
                     &r.endYear, &r.endDay, &r.endSeconds, &r.endNanoseconds);
  return r;
}

TEST(TimeRange, BlockTimesWithResidualsNormalisedUnlessRealTime) {
  const struct Case {
    int32_t startYear, startDay, startSeconds, startResidual, startUnit;
    int32_t stopYear, stopDay, stopSeconds, stopResidual, stopUnit;
    Range expected;
  } cases[] = {
      // Plain times with residuals in each unit.
      {2004,
       5,
       3600,
       250,
       ZT_MILLISECONDS,
       2004,
       6,
       7200,
       7,
       ZT_MICROSECONDS,
       {2004, 5, 3600, 250000000, 2004, 6, 7200, 7000}},
      // Seconds beyond the day carried across the end of a leap year.
      {2004,
       366,
       86405,
       9,
       ZT_NANOSECONDS,
       2004,
       366,
       2 * 86400 + 1,
       0,
       ZT_NANOSECONDS,
       {2005, 1, 5, 9, 2005, 2, 1, 0}},
      // A residual of a second or more, and a negative one, carried into the seconds.
      {2004,
       5,
       10,
       1500,
       ZT_MILLISECONDS,
       2004,
       5,
       0,
       -1,
       ZT_NANOSECONDS,
       {2004, 5, 11, 500000000, 2004, 4, 86399, 999999999}},
      // A residual that does not fit 32 bits in nanoseconds.
      {2004,
       5,
       0,
       5000,
       ZT_MILLISECONDS,
       2004,
       5,
       0,
       0,
       ZT_NANOSECONDS,
       {2004, 5, 5, 0, 2004, 5, 0, 0}},
      // Real time: the selector and the stop stay, only the residual's part within a second.
      {2004,
       5,
       -1,
       1500,
       ZT_MILLISECONDS,
       2004,
       5,
       90000,
       0,
       ZT_NANOSECONDS,
       {2004, 5, -1, 500000000, 2004, 5, 90000, 0}},
  };
  for (const Case &c : cases) {
    ZOLKtoPDSdata job;
    ZolkTimeStruct *time = job.getTimeData();
    time->startYear = c.startYear;
    time->startDay = c.startDay;
    time->items[ZT_START_TIME].value = c.startSeconds;
    UpdateZolkStartTimeNanosecond(time, c.startUnit, c.startResidual);
    time->stopYear = c.stopYear;
    time->stopDay = c.stopDay;
    time->items[ZT_STOP_TIME].value = c.stopSeconds;
    UpdateZolkStopTimeNanosecond(time, c.stopUnit, c.stopResidual);
    EXPECT_EQ(RangeOf(job), c.expected);
  }
}

TEST_F(ItemSteps, DefaultTextsNameTheVirtualInstrumentOrTheKey) {
  ZOLKtoPDSdata job;
  PDS_Data *labels = job.getFileAttData();
  Z2P_update_PDS_description(&job, jobtest::KeyOf("ABC"));
  Z2P_update_PDS_note(&job, jobtest::KeyOf("ABC"));
  const std::string description =
      "This file contains data acquired for the virtual instrument ABC\n"
      "between $START_TIME and $STOP_TIME.\n";
  EXPECT_EQ(labels->getDescription(), description);
  EXPECT_EQ(labels->getDescriptionBytes(), static_cast<int32_t>(description.size() + 1));
  EXPECT_STREQ(labels->getNote(),
               "$FILE_NAME contains data acquired for the virtual instrument ABC.\n"
               "The file covers the time period $START_TIME to\n"
               "$STOP_TIME (orbit(s) $ORB_NO).\n");

  const DataKey unknown = jobtest::KeyOf("ABC") + 9;  // a virtual instrument level not there
  Z2P_update_PDS_description(&job, unknown);
  Z2P_update_PDS_note(&job, unknown);
  const std::string key = std::to_string(unknown);
  EXPECT_EQ(labels->getDescription(), "This file contains data acquired for the ZOLK data_key = " +
                                          key + "\nbetween $START_TIME and $STOP_TIME.\n");
  EXPECT_EQ(labels->getNote(), "$FILE_NAME contains data acquired for the ZOLK data_key = " + key +
                                   ".\nThe file covers the time period $START_TIME to\n"
                                   "$STOP_TIME (orbit(s) $ORB_NO).\n");
}

}  // namespace
