// The sample description of the MUBE reader tests.
#include "tests/desc/mube/mube_test_support.h"

namespace mube_test {

using namespace zolk::fixtures;

MubeDescription SampleDescription() {
  MubeDescription d;
  d.mission = "ORBITER";
  d.spacecraft = "SC-1";
  d.experiment = "PLASMA";
  d.instrument = "ION SPECTROMETER";
  d.contact = {"A. Person", "B. Person"};
  d.s_year = 2004;
  d.s_day = 10;
  d.s_msec = 3600000;
  d.s_usec = 250;
  d.e_year = 2004;
  d.e_day = 12;
  d.e_msec = 7200000;
  d.e_usec = 125;
  d.smp_id = 2;
  d.sen_mode = 3;
  d.swp_len = 16;
  d.max_nss = 4;
  d.data_len = 512;
  d.fill_flag = 1;
  d.fill = -99;
  d.da_method = 1;
  d.qual_names = {"GOOD", "SUSPECT"};
  // The tests read each sensor's second value as MUBE_D_TYPE (1, 0, 1 from sensor 1 on) and its
  // fifth as MUBE_TIME_OFF (30 for sensor 3).
  d.sensors = {{"SENSOR A", 0, 8, 1, 0, {}},
               {"SENSOR B", 1, 12, 0, 10, {}},
               {"SENSOR C", 0, 16, 1, 20, {}},
               {"SENSOR D", 1, 8, 1, 30, {}}};
  d.cal_sets = {{{"GAIN"}, 3, 8, 0, {}, {}},
                {{"OFFSET"}, 5, 16, 1, {}, {}},
                {{"TEMPERATURE"}, 7, 12, 2, {}, {}}};
  d.statuses = {{"MODE LOW", 2}, {"MODE MID", 4}, {"MODE HIGH", 6}};

  MubeTableDesc per_sensor;
  // A scale size of -3 pairs with the three scale values below, and the four formats and offsets
  // give one per sensor.
  per_sensor.sca_sz = -3;
  per_sensor.ele_sz = 5;
  per_sensor.type = 0;
  per_sensor.var = 0;
  per_sensor.crit_act_sz = 4;
  per_sensor.crit_status = {1, 0, 1, 0};
  per_sensor.crit_offset = {0, 2, 4, 6};
  per_sensor.crit_table = {7, 8, 9, 10};
  per_sensor.format = {1, -1, 2, 0};
  per_sensor.offset = {0, 1, 2, 3};
  per_sensor.scale = {-2, 1, 0};
  per_sensor.values = {10, 20, 30, 40, 50};

  MubeTableDesc per_status;
  per_status.sca_sz = 3;
  per_status.ele_sz = 3;
  per_status.type = 2;
  // Variable 4 makes this table's formats follow the status list, so three formats match the three
  // statuses.
  per_status.var = 4;
  per_status.expand = 1;
  per_status.crit_act_sz = 3;
  per_status.crit_status = {0, 0, 0, 0};
  per_status.crit_offset = {1, 1, 1, 1};
  per_status.crit_table = {-1, -2, -3};
  per_status.format = {1, 2, 3};
  per_status.offset = {0, 1, 2};
  per_status.scale = {0, -1, 2};
  per_status.values = {100, -200, 300};
  d.tables = {per_sensor, per_status};

  // Constant ids 2 and 3 each hold one scale and one value per sensor, four of each.
  d.constants = {{2, {0, 1, -1, 2}, {5, 6, 7, 8}, ""}, {3, {1, 1, 1, 1}, {-1, -2, -3, -4}, ""}};

  MubePitchAngleDesc pitch;
  pitch.format = 1;
  pitch.names = {"SPACE", "M1", "E1", "MAG", "VECTOR"};
  pitch.bx = 0;
  pitch.by = 1;
  pitch.bz = 2;
  pitch.num_tbls = 2;
  pitch.tbls = {0, 1};
  pitch.opers = {1000, 2001};
  d.pitch_angle = pitch;

  // Runs last so the count fields match the lists above; tests that change a count do it after
  // this call.
  MubeSetCounts(&d);
  return d;
}

}  // namespace mube_test
