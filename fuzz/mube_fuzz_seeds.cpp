// Writes the seed corpus of the binary MUBE fuzz target into the directory named by its
// argument: a description with tables, constants and a pitch-angle source, a type-1 table
// variant, and an empty one.
#include <string>

#include "tools/fixtures/mube_binary_writer.h"

namespace {

zolk::fixtures::MubeDescription Seed() {
  using namespace zolk::fixtures;
  MubeDescription d;
  d.mission = "M";
  d.contact = {"C1", "C2"};
  d.s_year = 2004;
  d.sensors = {{"S0", 0, 8, 1, 0, {}}, {"S1", 1, 16, 0, 5, {}}};
  d.cal_sets = {{{"CAL"}, 2, 8, 0, {}, {}}};
  d.statuses = {{"MODE", 2}};
  d.qual_names = {"GOOD"};
  MubeTableDesc table;
  table.sca_sz = -1;
  table.ele_sz = 3;
  table.crit_act_sz = 1;
  table.crit_status = {1, 0};
  table.crit_offset = {0, 1};
  table.crit_table = {0};
  table.format = {1, 2};
  table.offset = {0, 1};
  table.scale = {1};
  table.values = {1, 2, 3};
  d.tables = {table};
  d.constants = {{2, {0, 1}, {7, 8}, "CONST"}};
  MubePitchAngleDesc pitch;
  pitch.names = {"P", "M", "E", "I", "V"};
  pitch.num_tbls = 1;
  pitch.tbls = {0};
  pitch.opers = {1000};
  d.pitch_angle = pitch;
  MubeSetCounts(&d);
  return d;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  zolk::fixtures::MubeDescription d = Seed();
  zolk::fixtures::WriteMubeBinaryFile(dir + "/sample", d);
  d.tables[0].type = 1;
  d.tables[0].text_values = {"A", "B", "C"};
  zolk::fixtures::WriteMubeBinaryFile(dir + "/text_table", d);
  zolk::fixtures::WriteMubeBinaryFile(dir + "/empty", zolk::fixtures::MubeDescription());
  return 0;
}
