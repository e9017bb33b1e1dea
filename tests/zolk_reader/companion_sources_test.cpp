// End-to-end tests of the companion sources on ZOLK files found through the catalogue: the
// set-up outcomes and the pitch-angle source's state, constant angles, pitch angles and
// spacecraft potential averaged across companion records (with a loss of signal and unfilled
// records in the companions), and the start-of-spin source that changes no value.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desc/mube/mube.h"
#include "tests/zolk_reader/companion_installation.h"
#include "zolk_reader/companions.h"

namespace {

using compinst::Key;
using compinst::Source;

constexpr float FILL = ZOLK_FILL_VALUE;
constexpr int32_t BEGIN_SEC = 100, END_SEC = 124;

// The values one sweep delivered for one sensor.
struct Sweep {
  double begin;  // seconds of day of its first sample
  std::vector<float> pitch;
  std::vector<float> potential;
};

class CompanionSources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { compinst::Install(); }
  void SetUp() override { init_zolk(); }
  void TearDown() override { free_experiment_info(); }

  // Opens a primary for 100 s .. 124 s of the day under a new version.
  static int Open(Source source, int16_t *version) {
    get_version_number(version);
    return file_open(Key(source), "", *version, compinst::YEAR, compinst::DAY, BEGIN_SEC, 0,
                     compinst::YEAR, compinst::DAY, END_SEC, 0, 0);
  }

  // Reads the opened primary as the engine does, sensor 0 then sensor 1 advancing, up to the
  // end of its file, and answers one sensor's sweeps converted to pitch angles and potential.
  static std::vector<Sweep> ReadAll(Source source, int16_t version, int sensor) {
    const uint32_t key = Key(source);
    ZOX_DATA *recs[2] = {};
    EXPECT_EQ(create_zox_data_structure(&recs[0]), 1);
    EXPECT_EQ(create_zox_data_structure(&recs[1]), 1);
    EXPECT_EQ(file_pos(key, "", version, recs[0], compinst::YEAR, compinst::DAY, BEGIN_SEC, 0,
                       compinst::YEAR, compinst::DAY, END_SEC, 0),
              1);
    std::vector<Sweep> sweeps;
    for (int pass = 0; pass < 20; ++pass) {
      int status = 1;
      for (int s = 0; s < 2 && status > 0 && status % 3 != 0; ++s) {
        status = read_drec(key, "", version, recs[s], int16_t(s), char(s == 1), 1);
        if (status <= 0 || !recs[s]->filled || s != sensor) continue;
        const ZOX_DATA *rec = recs[s];
        Sweep sweep;
        sweep.begin = rec->smp_begin.msec / 1000.0 + rec->smp_begin.nsec * 1e-9;
        sweep.pitch.assign(rec->num_sample, 0.0f);
        sweep.potential.assign(rec->num_sample, 0.0f);
        EXPECT_EQ(convert_to_units(key, "", version, recs[s], int16_t(s), 6, 0, 0, nullptr, nullptr,
                                   sweep.pitch.data(), 0, 0),
                  1);
        EXPECT_EQ(convert_to_units(key, "", version, recs[s], int16_t(s), 9, 0, 0, nullptr, nullptr,
                                   sweep.potential.data(), 0, 0),
                  1);
        sweeps.push_back(sweep);
      }
      if (status <= 0 || status % 3 == 0) break;
    }
    return sweeps;
  }

  static const EX_INFO *Located(uint32_t key, int16_t version) {
    return ir_locate_ex(key, "", version, 0) == 1 ? ginfo.cur_ex : nullptr;
  }
};

// ---- Expected values, from the records the installation wrote ----------------------------

// Seconds of [a, b] that [c, d] covers.
double Overlap(double a, double b, double c, double d) {
  return std::max(0.0, std::min(b, d) - std::max(a, c));
}

// The field averaged over [a, b], or no value when a record without a value covers part of
// it or nothing covers it.
bool AverageField(double a, double b, compinst::Field *average) {
  double weight = 0, x = 0, y = 0, z = 0;
  for (int j = 0; j < compinst::FIELD_RECORDS; ++j) {
    const double begin = compinst::FieldRecordBegin(j);
    const double f = Overlap(a, b, begin, begin + compinst::FIELD_RECORD_SECONDS) / (b - a);
    if (f <= 0) continue;
    if (j == compinst::UNFILLED_RECORD) return false;
    const compinst::Field field = compinst::FieldOfRecord(j);
    weight += f;
    x += f * field.x;
    y += f * field.y;
    z += f * field.z;
  }
  if (weight <= 0) return false;
  *average = {x / weight, y / weight, z / weight};
  return true;
}

// The pitch angle of sensor 0 (normal +z) or 1 (normal +x) over [a, b].
float ExpectedPitch(int sensor, double a, double b) {
  compinst::Field field;
  if (!AverageField(a, b, &field)) return FILL;
  const double magnitude = std::sqrt(field.x * field.x + field.y * field.y + field.z * field.z);
  const double along_normal = sensor == 0 ? field.z : field.x;
  return float(std::acos(-along_normal / magnitude) * 180.0 / M_PI);
}

// The potential over [a, b]: the average of the records that cover it, weighted by the part
// each covers, a record without a value counting as the replace value; the replace value when
// no record covers it.
float ExpectedPotential(double a, double b) {
  double weight = 0, sum = 0;
  for (double begin = compinst::FIRST_POTENTIAL; begin <= compinst::LAST_POTENTIAL;
       begin += compinst::POTENTIAL_RECORD_SECONDS) {
    if (begin == compinst::POTENTIAL_MISSING) continue;
    const double f = Overlap(a, b, begin, begin + compinst::POTENTIAL_RECORD_SECONDS) / (b - a);
    const double value = begin == compinst::UNFILLED_POTENTIAL ? compinst::REPLACE_VALUE
                                                               : compinst::PotentialAt(begin);
    weight += f;
    sum += f * value;
  }
  return weight > 0 ? float(sum / weight) : compinst::REPLACE_VALUE;
}

void ExpectNear(float actual, float expected, const std::string &what) {
  if (expected == FILL) {
    EXPECT_EQ(actual, FILL) << what;
  } else {
    EXPECT_NEAR(actual, expected, 1e-3) << what;
  }
}

// ---- Set-up -------------------------------------------------------------------------------

TEST_F(CompanionSources, SetUpOutcomesGiveThePitchAngleSourceStates) {
  struct Case {
    const char *what;
    Source source;
    int16_t state;
    uint32_t pitch_key;
    int16_t status;  // of the set-up; 0: no record
  };
  const Case cases[] = {
      {"no section", compinst::NO_SECTION, 0, 0, 0},
      {"constant angles", compinst::CONSTANT, 1, 0, 1},
      {"a sensor without its constant", compinst::CONSTANT_MISSING, 4, 0, PITCH_NO_CONSTANTS},
      {"non-scalar field source", compinst::NON_SCALAR, 4, Key(compinst::FIELD_NON_SCALAR),
       PITCH_NON_SCALAR},
      {"field source the hierarchy lacks", compinst::UNKNOWN_NAME, 4, 0, -149},
      {"field source off line", compinst::OFF_LINE, 3, Key(compinst::FIELD_OFF_LINE),
       ZOLK_NOT_ON_LINE},
      {"catalogue of the field source missing", compinst::NO_CATALOGUE, 2,
       compinst::NoCatalogueFieldKey(), -1010},
      {"usable field source", compinst::PRIMARY, 1, Key(compinst::FIELD), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    free_experiment_info();
    init_zolk();
    int16_t version = 0;
    ASSERT_EQ(Open(c.source, &version), 1);  // a companion never fails the open
    int16_t state = -1;
    uint32_t pitch_key = 1;
    ASSERT_EQ(pitch_angle_source_status(Key(c.source), "", version, &state, &pitch_key), 1);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(pitch_key, c.pitch_key);
    const EX_INFO *primary = Located(Key(c.source), version);
    if (c.status == 0) {
      EXPECT_EQ(primary->pitch_info, nullptr);
    } else {
      ASSERT_NE(primary->pitch_info, nullptr);
      EXPECT_EQ(primary->pitch_info->src.status, c.status);
    }
  }
}

TEST_F(CompanionSources, CompanionNamesAreCopiedBeforeTheyAreCut) {
  int16_t version = 0;
  ASSERT_EQ(Open(compinst::PRIMARY, &version), 1);
  EXPECT_EQ(Located(Key(compinst::PRIMARY), version)->pitch_info->src.data_key,
            Key(compinst::FIELD));
  const char *name = nullptr;
  ASSERT_EQ(
      ReadMUBE(Key(compinst::PRIMARY), compinst::YEAR, compinst::DAY, BEGIN_SEC, 0, compinst::YEAR,
               compinst::DAY, END_SEC, 0, &name, MUBE_PA_VINSTRUMENT, 0, 0, 1),
      1);
  EXPECT_STREQ(name, "BFLD  ");
}

TEST_F(CompanionSources, CompanionInstancesHaveTheirOwnVersionsAndRoles) {
  int16_t version = 0;
  ASSERT_EQ(Open(compinst::PRIMARY, &version), 1);
  ZOX_DATA *rec = nullptr;
  ASSERT_EQ(create_zox_data_structure(&rec), 1);
  ASSERT_EQ(file_pos(Key(compinst::PRIMARY), "", version, rec, compinst::YEAR, compinst::DAY,
                     BEGIN_SEC, 0, compinst::YEAR, compinst::DAY, END_SEC, 0),
            1);
  const EX_INFO *primary = Located(Key(compinst::PRIMARY), version);
  const struct {
    uint32_t key;
    int16_t version, kept;
    uint8_t role;
  } companions[] = {
      {Key(compinst::FIELD), primary->pitch_info->src.version, primary->pitch_version, 3},
      {Key(compinst::POTENTIAL), primary->pot_info->src.version, primary->pot_version, 5},
      {Key(compinst::SPIN), primary->spin_info->version, primary->spin_version, 4},
  };
  for (const auto &c : companions) {
    SCOPED_TRACE(c.role);
    EXPECT_NE(c.version, version);
    EXPECT_EQ(c.version, c.kept);
    const EX_INFO *companion = Located(c.key, c.version);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->mode_role, c.role);
    EXPECT_EQ(companion->mode_version, c.version);
    EXPECT_EQ(companion->positioned, 1);
  }
  const SPIN_SRC_INFO *spin = Located(Key(compinst::PRIMARY), version)->spin_info;
  EXPECT_EQ(spin->status, 1);
  EXPECT_EQ(spin->msec_adj, 5);
  EXPECT_EQ(spin->nsec_adj, 6);
}

// ---- Values -------------------------------------------------------------------------------

TEST_F(CompanionSources, ConstantAnglesForEverySample) {
  for (int sensor : {0, 1}) {
    free_experiment_info();
    init_zolk();
    int16_t version = 0;
    ASSERT_EQ(Open(compinst::CONSTANT, &version), 1);
    const std::vector<Sweep> sweeps = ReadAll(compinst::CONSTANT, version, sensor);
    ASSERT_EQ(sweeps.size(), 6u);
    for (const Sweep &sweep : sweeps) {
      ASSERT_EQ(sweep.pitch.size(), 4u);
      for (float angle : sweep.pitch) EXPECT_EQ(angle, sensor == 0 ? 30.0f : 150.0f);
    }
  }
}

TEST_F(CompanionSources, AnglesAndPotentialAveragedAcrossCompanionRecords) {
  for (int sensor : {0, 1}) {
    SCOPED_TRACE("sensor " + std::to_string(sensor));
    free_experiment_info();
    init_zolk();
    int16_t version = 0;
    ASSERT_EQ(Open(compinst::PRIMARY, &version), 1);
    const std::vector<Sweep> sweeps = ReadAll(compinst::PRIMARY, version, sensor);
    ASSERT_EQ(sweeps.size(), 6u);
    for (const Sweep &sweep : sweeps) {
      ASSERT_EQ(sweep.pitch.size(), 4u);
      for (size_t i = 0; i < 4; ++i) {
        const double a = sweep.begin + double(i), b = a + 1;
        const std::string what = "sample [" + std::to_string(a) + ", " + std::to_string(b) + "]";
        ExpectNear(sweep.pitch[i], ExpectedPitch(sensor, a, b), what);
        ExpectNear(sweep.potential[i], ExpectedPotential(a, b), what);
      }
    }
  }
  // The samples the checks above must have met: across the field's loss of signal, partly
  // and wholly unfilled, and without any potential record.
  EXPECT_EQ(ExpectedPitch(0, 119, 120), FILL);
  EXPECT_NE(ExpectedPitch(0, 118, 119), FILL);
  EXPECT_EQ(ExpectedPitch(0, 112, 113), FILL);
  EXPECT_EQ(ExpectedPotential(107, 108), compinst::REPLACE_VALUE);
  EXPECT_EQ(ExpectedPotential(113, 114), compinst::REPLACE_VALUE);
  // Half unfilled: the filled record's 22 and the replace value -99, half each.
  EXPECT_EQ(ExpectedPotential(112, 113), -38.5f);
  EXPECT_NE(ExpectedPotential(102, 103), float(compinst::PotentialAt(100.5)));  // two records
}

TEST_F(CompanionSources, StartOfSpinSectionChangesNoValue) {
  std::vector<Sweep> with_spin, without_spin;
  for (Source source : {compinst::PRIMARY, compinst::PRIMARY_NO_SPIN}) {
    free_experiment_info();
    init_zolk();
    int16_t version = 0;
    ASSERT_EQ(Open(source, &version), 1);
    (source == compinst::PRIMARY ? with_spin : without_spin) = ReadAll(source, version, 1);
  }
  ASSERT_EQ(with_spin.size(), without_spin.size());
  for (size_t k = 0; k < with_spin.size(); ++k) {
    EXPECT_EQ(with_spin[k].begin, without_spin[k].begin);
    EXPECT_EQ(with_spin[k].pitch, without_spin[k].pitch);
    EXPECT_EQ(with_spin[k].potential, without_spin[k].potential);
  }
}

TEST_F(CompanionSources, DescriptionChangeSetsTheCompanionsUpAgain) {
  int16_t version = 0;
  ASSERT_EQ(Open(compinst::PRIMARY_CHANGE, &version), 1);
  const EX_INFO *primary = Located(Key(compinst::PRIMARY_CHANGE), version);
  const int16_t field_before = primary->pitch_info->src.version;
  const int16_t potential_before = primary->pot_info->src.version;
  const int16_t spin_before = primary->spin_info->version;
  const std::vector<Sweep> sweeps = ReadAll(compinst::PRIMARY_CHANGE, version, 0);
  ASSERT_EQ(sweeps.size(), 6u);
  for (const Sweep &sweep : sweeps) {
    for (size_t i = 0; i < 4; ++i) {
      const double a = sweep.begin + double(i);
      ExpectNear(sweep.pitch[i], ExpectedPitch(0, a, a + 1), "pitch at " + std::to_string(a));
      ExpectNear(sweep.potential[i], ExpectedPotential(a, a + 1),
                 "potential at " + std::to_string(a));
    }
  }
  primary = Located(Key(compinst::PRIMARY_CHANGE), version);
  EXPECT_NE(primary->pitch_info->src.version, field_before);
  EXPECT_NE(primary->pot_info->src.version, potential_before);
  EXPECT_NE(primary->spin_info->version, spin_before);
  EXPECT_EQ(Located(Key(compinst::FIELD), field_before)->los_flag, 1);  // the one released
  EXPECT_EQ(Located(Key(compinst::SPIN), spin_before)->los_flag, 1);
}

TEST_F(CompanionSources, FieldSourceThatEndsSwitchesTheAnglesOff) {
  int16_t version = 0;
  ASSERT_EQ(Open(compinst::SHORT_FIELD, &version), 1);
  const std::vector<Sweep> sweeps = ReadAll(compinst::SHORT_FIELD, version, 0);
  ASSERT_EQ(sweeps.size(), 6u);
  for (const Sweep &sweep : sweeps) {
    for (size_t i = 0; i < 4; ++i) {
      const double a = sweep.begin + double(i);
      // The sweep whose samples run past the field's data fails as a whole, and so do the
      // sweeps after it.
      const float expected = sweep.begin < 108 ? ExpectedPitch(0, a, a + 1) : FILL;
      ExpectNear(sweep.pitch[i], expected, "pitch at " + std::to_string(a));
    }
  }
  EXPECT_EQ(Located(Key(compinst::SHORT_FIELD), version)->pitch_info->src.status,
            ZOLK_NOT_ON_LINE);  // no file covers the time after the field's data
}

TEST_F(CompanionSources, NonScalarPotentialSourceLeavesFillValues) {
  int16_t version = 0;
  ASSERT_EQ(Open(compinst::NON_SCALAR, &version), 1);
  EXPECT_EQ(Located(Key(compinst::NON_SCALAR), version)->pot_info->src.status,
            POTENTIAL_NON_SCALAR);
  const std::vector<Sweep> sweeps = ReadAll(compinst::NON_SCALAR, version, 0);
  ASSERT_EQ(sweeps.size(), 6u);
  for (const Sweep &sweep : sweeps) {
    for (float value : sweep.potential) EXPECT_EQ(value, FILL);
    for (float angle : sweep.pitch) EXPECT_EQ(angle, FILL);
  }
}

}  // namespace
