// The installation the reader's file tests run on (see source_installation.h).
#include "tests/zolk_reader/source_installation.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/catalogue_writer.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/test_installation_writer.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace zolksrc {

namespace {

// Shared by every test in the process. It stays null until Install runs, and once set it makes
// later Install calls return at once. Root and every path built on it need Install to have run
// first.
std::unique_ptr<zolk::fixtures::ScratchDir> scratch;

std::filesystem::path Root() { return scratch->path(); }

const std::vector<std::string> kInstrument = {"SPACE", "M1", "E1", "INS"};

// Where a description of ABC is written, in the text format.
std::filesystem::path DescriptionPath(const zolk::fixtures::MubeDescription &d) {
  // The description's file takes the archive name of kind 'V' at the description's own start time,
  // plus ".v3". CutOwnSpan changes only the end fields, so it rewrites the same file.
  return ArchiveDir() /
         (zolk::fixtures::ZolkArchiveName("ABC", d.s_year, d.s_day, d.s_msec, 'V') + ".v3");
}

}  // namespace

void Install() {
  // The installation is made once per process and shared by all its tests. A second call changes
  // nothing, including the environment and the catalogue initialisation.
  if (scratch) return;
  scratch = std::make_unique<zolk::fixtures::ScratchDir>();
  const std::string root = Root().string();
  // Builds the catalogue tree SPACE > M1 > E1 > INS > ABC under the scratch root. The "rt"
  // directory created below is where RealTimeHeader and RealTimeData point.
  zolk::fixtures::WriteInstallation(
      root, zolk::fixtures::CatalogueTestInstallation(
                {{"SPACE", {{"M1", {{"E1", {{"INS", {{"ABC", {}}}}}}}}}}},
                zolk::fixtures::RootCatalogueItems(root, root + "/rt%"), {"SPACE:M1:E1:INS"}));
  std::filesystem::create_directories(ArchiveDir());
  std::filesystem::create_directories(Root() / "rt");
  // The environment is set before CfgResetForTests and CfgInit run, so the configuration is read
  // from the scratch root. The two unset variables keep values from the caller's environment out
  // of it. dbInitialize comes after the configuration.
  setenv("ORMAK_HOME", root.c_str(), 1);
  unsetenv("ORMAK_CONFIG");
  unsetenv("ORMAK_DB_TYPE");
  CfgResetForTests();
  CfgInit();
  dbInitialize();
}

DataKey Key() {
  // Every field is 1. The same key is used for the catalogue entries that WriteSource writes and
  // for each reader call of SourceTest, so they match.
  DataKeyFields fields = {1, 1, 1, 1, 1};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

std::filesystem::path ArchiveDir() { return Root() / "post" / "SPACE" / "M1" / "E1" / "INS"; }
std::filesystem::path RealTimeHeader() { return Root() / "rt" / "ABCH"; }
std::filesystem::path RealTimeData() { return Root() / "rt" / "ABCD"; }

zolk::fixtures::MubeDescription Description(const Layout &layout, int16_t year, int16_t day,
                                            int32_t msec, int16_t end_year, int16_t end_day,
                                            int32_t end_msec) {
  zolk::fixtures::MubeDescription d;
  d.mission = "M1";
  d.spacecraft = "SC";
  d.experiment = "E1";
  d.instrument = "INS";
  d.s_year = year;
  d.s_day = day;
  d.s_msec = msec;
  d.e_year = end_year;
  d.e_day = end_day;
  d.e_msec = end_msec;
  d.smp_id = layout.smp_id;
  d.sen_mode = layout.sen_mode;
  d.da_method = layout.da_method;
  d.swp_len = layout.swp_len;
  d.max_nss = layout.max_nss;
  d.max_packing = layout.max_packing;
  d.nano_defined = layout.nano_defined;
  d.fill_flag = layout.fill_flag;
  d.fill = layout.fill;
  for (int16_t s = 0; s < layout.n_sensors; ++s) {
    zolk::fixtures::MubeSensorDesc sensor;
    sensor.name = "S" + std::to_string(s);
    sensor.tdw_len = layout.tdw_len;
    if (size_t(s) < layout.time_offsets.size()) sensor.time_offset = layout.time_offsets[size_t(s)];
    d.sensors.push_back(sensor);
  }
  // The container width follows the widest word, taken from the sensors' tdw_len and every
  // calibration set's word length.
  int word = layout.tdw_len;
  int cal_values = 0;
  for (const Layout::CalSet &set : layout.cal_sets) {
    zolk::fixtures::MubeCalSetDesc cal;
    cal.names = {"C" + std::to_string(d.cal_sets.size())};
    cal.use = set.use;
    cal.word_len = set.word_len;
    cal.target = set.target;
    cal.scope = set.scope;
    d.cal_sets.push_back(cal);
    word = std::max<int>(word, set.word_len);
    const int steps = std::max<int>(layout.swp_len, layout.max_packing);
    // Each calibration set gives ceil(steps / use) values, or 1 when use is 0 or less. Scope 1
    // counts them once, and any other scope counts them once per sensor. Example: steps 4 and use
    // 3 give 2 values; with scope 2 and two sensors that is 4.
    const int count = set.use <= 0 ? 1 : (steps + set.use - 1) / set.use;
    cal_values += set.scope == 1 ? count : count * layout.n_sensors;
  }
  const int width = zolk::fixtures::ZolkContainerBits(word);
  const int steps = std::max<int>(layout.swp_len, layout.max_packing);
  // Rounds the set's bits up to whole bytes. With the default layout (2 sensors by 4 steps, no
  // calibration) it is (8 × width + 7) / 8.
  const int set_bytes = ((layout.n_sensors * steps + cal_values) * width + 7) / 8;
  // An explicit data_len wins. Otherwise the record holds 16 bytes, plus 4 per set, plus 4 more
  // when nano_defined, plus max_nss sets. With the defaults that is 16 + 8 + 2 × set_bytes.
  d.data_len = layout.data_len != 0 ? layout.data_len
                                    : 16 + 4 * layout.max_nss + (layout.nano_defined ? 4 : 0) +
                                          layout.max_nss * set_bytes;
  // Runs last, once the sensors, calibration sets and data_len are all in place.
  zolk::fixtures::MubeSetCounts(&d);
  return d;
}

std::filesystem::path ArchiveFile(int16_t year, int16_t day, int32_t msec, char kind) {
  return ArchiveDir() / zolk::fixtures::ZolkArchiveName("ABC", year, day, msec, kind);
}

zolk::fixtures::ZolkRecordLayout RecordLayout(const zolk::fixtures::MubeDescription &d) {
  zolk::fixtures::ZolkRecordLayout layout;
  layout.maxNss = d.max_nss;
  // An absent nano_defined counts as 0.
  layout.nanoDefined = d.nano_defined.value_or(0) != 0;
  int word = 0;
  // The width is taken over all sensors and calibration sets, starting from 0. It matches
  // Description's width when every sensor has layout.tdw_len.
  for (const auto &sensor : d.sensors) word = std::max<int>(word, sensor.tdw_len);
  for (const auto &set : d.cal_sets) word = std::max<int>(word, set.word_len);
  layout.containerBits = zolk::fixtures::ZolkContainerBits(word);
  layout.dataLen = d.data_len;
  return layout;
}

zolk::fixtures::ZolkSpanFile EmptySpanFile(const zolk::fixtures::MubeDescription &description,
                                           const zolk::fixtures::CatalogueTime &begin,
                                           const zolk::fixtures::CatalogueTime &end) {
  zolk::fixtures::ZolkSpanFile file;
  file.begin = begin;
  file.end = end;
  file.files = zolk::fixtures::ZolkFilePair(RecordLayout(description));
  return file;
}

void WriteSource(const std::vector<zolk::fixtures::MubeDescription> &descriptions,
                 const std::vector<zolk::fixtures::ZolkSpanFile> &files) {
  // The catalogue entries of the file pairs come back from the writer. Each description's entry is
  // appended, so a single instrument catalogue under Root()/db lists both kinds of file.
  std::vector<zolk::fixtures::CatalogueEntry> entries =
      zolk::fixtures::WriteZolkSpan(ArchiveDir(), Key(), "ABC", files);
  for (const auto &d : descriptions) {
    zolk::fixtures::WriteMubeTextFile(DescriptionPath(d).string(), d);
    zolk::fixtures::CatalogueEntry entry = zolk::fixtures::SpanEntry(
        "ABC", {d.s_year, d.s_day, d.s_msec}, {d.e_year, d.e_day, d.e_msec},
        zolk::fixtures::CatalogueFileKind::Description);
    entry.dataKey = Key();
    entries.push_back(entry);
  }
  zolk::fixtures::WriteInstrumentCatalogue(
      zolk::fixtures::CatalogueStem(Root() / "db", kInstrument), entries);
}

// The description is taken by value, so moving its end leaves the caller's copy as it was. The
// catalogue is not rewritten.
void CutOwnSpan(zolk::fixtures::MubeDescription description,
                const zolk::fixtures::CatalogueTime &end) {
  description.e_year = int16_t(end.year);
  description.e_day = int16_t(end.day);
  description.e_msec = int32_t(end.msec);
  zolk::fixtures::WriteMubeTextFile(DescriptionPath(description).string(), description);
}

int32_t Msec(int hour, int minute, int second) {
  // Example: Msec(1, 0, 4) = ((60 + 0) × 60 + 4) × 1000 = 3604000.
  return ((hour * 60 + minute) * 60 + second) * 1000;
}

}  // namespace zolksrc
