// The described source of the description tests.
#include "tests/zolk_reader/description_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/data_key.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/test_installation_writer.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/sensor_tables.h"

namespace desc_test {

using namespace zolk::fixtures;

namespace {

// The installation lives as long as the test program.
ScratchDir *installation_dir = nullptr;

// Packs five key fields, all 1, into the data key of the described source. Describe and
// DescribeWithout pass this key to ir_locate_ex.
DataKey SourceKey() {
  DataKeyFields fields = {1, 1, 1, 1, 1};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

// The archive path of the source's description of a day, of kind "I" (binary) or "V.v3"
// (text).
std::string ArchivePath(int16_t day, const char *kind) {
  // Sixty-four bytes are plenty for a four-digit year, a three-digit day and the kind suffix.
  // snprintf truncates rather than overflows if the name were ever longer.
  char name[64];
  std::snprintf(name, sizeof name, "ABC%04d%03d0000%s", YEAR, day, kind);
  return installation_dir->path().string() + "/post/SPACE/M1/E1/INS/" + name;
}

// The catalogue lists a description for each of the days DAY and DAY + 1.
void WriteCatalogue() {
  std::vector<CatalogueEntry> entries;
  // Each entry spans its day from midnight to the next midnight. So ReadUpdateOn(DAY + 1) finds
  // the description written for DAY + 1, while a day outside both, such as DAY + 20, is not
  // listed.
  for (int day : {int{DAY}, DAY + 1}) {
    entries.push_back(
        SpanEntry("ABC", {YEAR, day, 0}, {YEAR, day + 1, 0}, CatalogueFileKind::Description));
  }
  // The stem follows the same chain that SetUpTestSuite installs, so the reader looks up these
  // entries under the instrument's own path.
  WriteInstrumentCatalogue(
      CatalogueStem(installation_dir->path() / "db", {"SPACE", "M1", "E1", "INS"}), entries);
}

// The second hour of a day (a description covers the midnight that ends it).
const request_time BEGIN = {YEAR, DAY, 3600, 0};
const request_time END = {YEAR, DAY, 7200, 0};

}  // namespace

// The counts are left unset here; Describe fills them from these lists with MubeSetCounts. The
// tests expect sensor 1 to be the signed one with 12-bit words. From the calibration set they
// expect target 1, word length 10 and use 2, and sen_mode 4 should give mode bits 0, 1, 1.
MubeDescription PlainDescription() {
  MubeDescription d;
  d.mission = "ORBITER";
  d.s_year = YEAR;
  d.s_day = DAY;
  d.e_year = YEAR;
  d.e_day = DAY + 1;
  d.smp_id = 1;
  d.sen_mode = 4;
  d.swp_len = 4;
  d.max_nss = 2;
  d.data_len = 64;
  d.fill_flag = 1;
  d.fill = 4095;
  d.sensors = {
      {"SENSOR A", 0, 8, 0, 0, {}}, {"SENSOR B", 1, 12, 1, 10, {}}, {"SENSOR C", 0, 8, 0, 20, {}}};
  d.cal_sets = {{{"GAIN"}, 2, 10, 1, {}, {}}};
  d.statuses = {{"MODE", 3}, {"RANGE", 4}};
  return d;
}

MubeTableDesc RawTable(std::vector<int8_t> format, std::vector<int32_t> offset,
                       std::vector<int32_t> values) {
  MubeTableDesc table;
  table.type = 0;
  table.var = 0;
  table.format = std::move(format);
  table.offset = std::move(offset);
  // ele_sz is read from values before the move below, because a moved-from vector may be left
  // empty.
  table.ele_sz = static_cast<int32_t>(values.size());
  table.values = std::move(values);
  return table;
}

void DescribedSource::SetUpTestSuite() {
  // The installation is written once per test program and never removed, so a later suite finds it
  // already in place.
  if (installation_dir != nullptr) return;
  installation_dir = new ScratchDir;
  const std::filesystem::path &root = installation_dir->path();
  WriteInstallation(root, CatalogueTestInstallation({Chain({"SPACE", "M1", "E1", "INS", "ABC"})},
                                                    RootCatalogueItems(root), {"SPACE:M1:E1:INS"}));
  // The configuration root is pointed at the scratch tree, and the two other variables are
  // cleared. CfgResetForTests then drops any configuration already read, before CfgInit and
  // dbInitialize read it again.
  setenv("ORMAK_HOME", root.c_str(), 1);
  unsetenv("ORMAK_CONFIG");
  unsetenv("ORMAK_DB_TYPE");
  CfgResetForTests();
  CfgInit();
  dbInitialize();
  WriteCatalogue();
}

// init_zolk pairs with free_experiment_info in TearDown. Tests that loop over cases call both
// between cases, so each case starts from an unread record.
void DescribedSource::SetUp() { init_zolk(); }

// Releases the records and closes the description, so that the next test reads its own.
void DescribedSource::TearDown() { free_experiment_info(); }

// d is taken by value, so MubeSetCounts changes only this copy. The file lands at the archive path
// of d's start day, so a description for DAY + 1 sits beside the one for DAY.
void DescribedSource::Describe(MubeDescription d) {
  MubeSetCounts(&d);
  WriteMubeTextFile(ArchivePath(d.s_day, "V.v3"), d);
  ASSERT_EQ(ir_locate_ex(SourceKey(), "", 0, 1), ZOLK_SUCCESS);
}

void DescribedSource::DescribeWithout(MubeDescription d, const std::string &left_out) {
  // Counts are set before the block is built, so the count fields such as n_tbls and n_consts
  // exist and can themselves be the field left out.
  MubeSetCounts(&d);
  DescBlock block = MubeDescriptionBlock(d);
  const size_t before = block.fields.size();
  block.fields.erase(std::remove_if(block.fields.begin(), block.fields.end(),
                                    [&](const DescField &f) { return f.name == left_out; }),
                     block.fields.end());
  // Exactly one field must have gone. A name that matches nothing removes none and fails here, and
  // the message names it.
  ASSERT_EQ(block.fields.size() + 1, before) << left_out;
  WriteMubeTextFile(ArchivePath(d.s_day, "V.v3"), block);
  ASSERT_EQ(ir_locate_ex(SourceKey(), "", 0, 1), ZOLK_SUCCESS);
}

int DescribedSource::ReadOnce() { return ReadOnceOn(DAY); }

// Every routine spans BEGIN to END, the second hour of a day; ReadOnceOn and ReadUpdateOn only
// change which day.
int DescribedSource::ReadOnceOn(int16_t day) {
  return ir_read_zox_once(YEAR, day, BEGIN.sec, BEGIN.nsec, YEAR, day, END.sec, END.nsec);
}

int DescribedSource::ReadUpdateOn(int16_t day) {
  return ir_read_zox_update(YEAR, day, BEGIN.sec, BEGIN.nsec, YEAR, day, END.sec, END.nsec);
}

int DescribedSource::SensorCombo() {
  return ir_sensor_combo(BEGIN.year, BEGIN.day, BEGIN.sec, BEGIN.nsec, END.year, END.day, END.sec,
                         END.nsec);
}

int DescribedSource::CheckCritical() {
  return ir_check_critical_status(BEGIN.year, BEGIN.day, BEGIN.sec, BEGIN.nsec, END.year, END.day,
                                  END.sec, END.nsec);
}

int DescribedSource::ModeInfo() {
  return ir_get_mode_info(BEGIN.year, BEGIN.day, BEGIN.sec, BEGIN.nsec, END.year, END.day, END.sec,
                          END.nsec);
}

}  // namespace desc_test
