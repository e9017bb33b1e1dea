// The installation of the companion-source tests (see companion_installation.h).
#include "tests/zolk_reader/companion_installation.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/catalogue_writer.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/test_installation_writer.h"
#include "tools/fixtures/zolk_writer.h"

namespace compinst {

namespace {

using zolk::fixtures::MubeConstantDesc;
using zolk::fixtures::MubeDescription;
using zolk::fixtures::MubeSourceNames;
using zolk::fixtures::ZolkDataRecord;
using zolk::fixtures::ZolkFilePair;
using zolk::fixtures::ZolkHeaderRecord;
using zolk::fixtures::ZolkRecordLayout;
using zolk::fixtures::ZolkSpanFile;

// The same word is the descriptions' fill value and the raw word written for the unfilled field
// record and the unfilled potential sample.
constexpr int32_t FILL_RAW = 0x8000;  // a 16-bit word that no value takes
// Descriptions run from DAY to DAY plus this many days, except for PRIMCHG's first one.
constexpr int DESCRIPTION_DAYS = 1;
// Milliseconds in a second; record and span times are milliseconds of the day.
constexpr long SECOND = 1000;

// Indexed by Source value. Each name is the virtual instrument used for that source in the
// hierarchy, the archive file names and the catalogue entries.
const char *const VIRTUALS[] = {
    "",     "PRIM", "PRIMNS", "PNONE", "PCONST", "PCMISS",  "PNSCAL",  "PUNKN",  "POFFL", "PNOCAT",
    "BFLD", "SCPT", "SPIN",   "BFLD3", "SCPT3",  "BFLDOFF", "PRIMCHG", "PSHORT", "BFLDSH"};

// Created by the first Install. Any later Install returns at once because scratch is set, and both
// live until the program ends.
std::unique_ptr<zolk::fixtures::ScratchDir> scratch;
std::unique_ptr<zolk::fixtures::InstallationEnvironment> environment;

std::string Root() { return scratch->path().string(); }
// The archive files of SPACE:M1:E1:INS go under post in the scratch root.
std::string ArchiveDirectory() { return Root() + "/post/SPACE/M1/E1/INS"; }

MubeSourceNames Names(const char *instrument, const char *virtual_name) {
  return MubeSourceNames{"SPACE", "M1", "E1", instrument, virtual_name};
}

// ---- Descriptions -------------------------------------------------------------------------

// What every description shares: its span, units and one 16-bit signed sensor per entry of
// `sensors`.
MubeDescription Base(int16_t n_sensors, int8_t smp_id, int8_t sen_mode, int16_t swp_len,
                     int32_t data_len) {
  MubeDescription d;
  d.mission = "M1";
  d.spacecraft = "SC";
  d.experiment = "E1";
  d.instrument = "INS";
  d.s_year = YEAR;
  d.s_day = DAY;
  d.e_year = YEAR;
  // The description begins at DAY and ends DESCRIPTION_DAYS later, with one sensor set and one
  // packing.
  d.e_day = DAY + DESCRIPTION_DAYS;
  d.smp_id = smp_id;
  d.sen_mode = sen_mode;
  d.swp_len = swp_len;
  d.max_nss = 1;
  d.data_len = data_len;
  d.da_method = 0;
  d.max_packing = 1;
  d.header_format = 1;
  d.phi_method = 0;
  // The sensors are named S0, S1 and so on, with type 1 and a 16-bit word each.
  for (int16_t s = 0; s < n_sensors; ++s) {
    zolk::fixtures::MubeSensorDesc sensor;
    sensor.name = "S" + std::to_string(s);
    sensor.d_type = 1;
    sensor.tdw_len = 16;
    sensor.spin_time_offset = 0;
    d.sensors.push_back(sensor);
  }
  return d;
}

// A constant of id `id` with one value per sensor (scale 0).
MubeConstantDesc Constant(int8_t id, std::vector<int32_t> values) {
  MubeConstantDesc c;
  c.id = id;
  c.values = std::move(values);
  // One scale of 0 per value keeps scale as long as values.
  c.scale.assign(c.values.size(), 0);
  return c;
}

// Data record layout: 20 fixed bytes, then values of 16 bits.
int32_t DataLen(int values) { return 20 + 2 * values; }

// A primary: sensors 0 and 1, a sweep of 4 samples (sensor mode 2), normals (0, 0, 1) and
// (1, 0, 0).
MubeDescription Primary() {
  // DataLen(8) is 20 + 2 * 8 = 36 bytes: 4 sweep samples for each of the 2 sensors. Constants 6, 7
  // and 8 hold one value per sensor, so sensor 0 reads (0, 0, 1) across them and sensor 1 reads
  // (1, 0, 0).
  MubeDescription d = Base(2, 0, 2, 4, DataLen(8));
  d.constants = {Constant(6, {0, 1}), Constant(7, {0, 0}), Constant(8, {1, 0})};
  return d;
}

// Names the field source and takes its sensors 0, 1 and 2 as bx, by and bz.
zolk::fixtures::MubePitchAngleDesc FieldSection(const char *instrument, const char *name) {
  zolk::fixtures::MubePitchAngleDesc pa;
  pa.format = 1;
  pa.names = Names(instrument, name);
  pa.bx = 0;
  pa.by = 1;
  pa.bz = 2;
  return pa;
}

// The potential comes from sensor 0 of the named INS source, with REPLACE_VALUE as its replacement
// value.
zolk::fixtures::MubePotentialDesc PotentialSection(const char *name) {
  zolk::fixtures::MubePotentialDesc pot;
  pot.names = Names("INS", name);
  pot.potential_sensor = 0;
  pot.replace_value = REPLACE_VALUE;
  return pot;
}

// Each variant of the primary starts from Primary and adds or alters sections. The companion
// sources are built on Base directly, with 3 sensors or 1 sensor of one sample each.
MubeDescription DescriptionOf(Source source) {
  MubeDescription d;
  switch (source) {
    case PRIMARY:
    case PRIMARY_CHANGE:
    case PRIMARY_NO_SPIN:
      d = Primary();
      d.pitch_angle = FieldSection("INS", "BFLD  ");
      d.potential = PotentialSection("SCPT");
      // Only PRIMARY_NO_SPIN goes without the start-of-spin section naming SPIN.
      if (source != PRIMARY_NO_SPIN) {
        d.start_of_spin = zolk::fixtures::MubeStartOfSpinDesc{Names("INS", "SPIN"), 0, 5, 6};
      }
      break;
    case NO_SECTION:
      d = Primary();
      break;
    case CONSTANT:
    case CONSTANT_MISSING:
      d = Primary();
      d.pitch_angle = FieldSection("INS", "BFLD");
      d.pitch_angle->format = 0;
      d.constants.push_back(Constant(11, {30, 150}));
      // CONSTANT_MISSING pushes constant 11 and then pops it, so it keeps the format 0 field
      // section without that constant.
      if (source == CONSTANT_MISSING) d.constants.pop_back();
      break;
    case NON_SCALAR:
      d = Primary();
      d.pitch_angle = FieldSection("INS", "BFLD3");
      d.potential = PotentialSection("SCPT3");
      break;
    case UNKNOWN_NAME:
      d = Primary();
      d.pitch_angle = FieldSection("INS", "NOSUCH  ");
      break;
    case OFF_LINE:
      d = Primary();
      d.pitch_angle = FieldSection("INS", "BFLDOFF");
      break;
    case NO_CATALOGUE:
      d = Primary();
      d.pitch_angle = FieldSection("CAT2", "BFLDC");
      break;
    case SHORT_FIELD:
      d = Primary();
      d.pitch_angle = FieldSection("INS", "BFLDSH");
      break;
    case FIELD:
    case FIELD_SHORT:
      // A field source has 3 sensors of one sample each, so DataLen(3) is 26 bytes, and FILL_RAW
      // is its fill.
      d = Base(3, 2, 3, 1, DataLen(3));
      d.fill_flag = 1;
      d.fill = FILL_RAW;
      break;
    case POTENTIAL:
    case SPIN:
      d = Base(1, 2, 3, 1, DataLen(1));
      d.fill_flag = 1;
      d.fill = FILL_RAW;
      break;
    // These differ from FIELD and POTENTIAL in smp_id 0 and in having no fill; FIELD_OFF_LINE
    // keeps smp_id 2 but also has no fill.
    case FIELD_NON_SCALAR:
      d = Base(3, 0, 3, 1, DataLen(3));
      break;
    case POTENTIAL_NON_SCALAR:
      d = Base(1, 0, 3, 1, DataLen(1));
      break;
    case FIELD_OFF_LINE:
      d = Base(3, 2, 3, 1, DataLen(3));
      break;
  }
  // Runs after every case, on the finished description.
  zolk::fixtures::MubeSetCounts(&d);
  return d;
}

// ---- Data files -----------------------------------------------------------------------------

ZolkRecordLayout Layout(int values) {
  ZolkRecordLayout layout;
  // The 16-bit containers match the sensors' 16-bit words.
  layout.containerBits = 16;
  layout.dataLen = DataLen(values);
  return layout;
}

// A header of N sensors, the given sweep steps and an accumulation time in milliseconds.
ZolkHeaderRecord Header(std::vector<int16_t> sensors, std::vector<int16_t> steps,
                        uint32_t accum_ms) {
  ZolkHeaderRecord h;
  h.year = YEAR;
  h.day = DAY;
  h.timeUnits = -3;
  h.accumTime = accum_ms;
  h.sensors = std::move(sensors);
  h.steps = std::move(steps);
  return h;
}

// One data record of one sensor set.
ZolkDataRecord Record(long time_ms, int32_t header, std::vector<uint32_t> values) {
  // The record refers to one header by its offset and holds a single sensor set.
  ZolkDataRecord r;
  r.timeMs = uint32_t(time_ms);
  r.headerOffsets = {header};
  r.sets = {zolk::fixtures::ZolkSensorSet{std::move(values), {}}};
  return r;
}

// Rounds the value, then keeps the low 16 bits of its two's complement: -20 becomes 0xFFEC and
// 13.0 becomes 0x000D.
uint32_t Word(double value) { return uint32_t(int32_t(std::lround(value))) & 0xFFFF; }

// A span file of the given records, from begin to end (ms of the day).
ZolkSpanFile Span(long begin_ms, long end_ms, ZolkFilePair files) {
  ZolkSpanFile span;
  span.begin = {YEAR, DAY, begin_ms};
  span.end = {YEAR, DAY, end_ms};
  span.files = std::move(files);
  return span;
}

// The primary's sweeps every 4 s from 100 s: sensor 0 counts up from 0, sensor 1 from 100.
std::vector<ZolkSpanFile> PrimaryFiles() {
  ZolkFilePair files(Layout(8));
  const int32_t header = files.AddHeader(Header({0, 1}, {0, 1, 2, 3}, 1000));
  // Trace: sweep 2 lies at 108 s, that is 108000 ms, with sensor 0 values 8, 9, 10, 11 and sensor
  // 1 values 108 to 111. The six sweeps run from 100 s to 120 s inside the span of 99 s to 125 s.
  for (int sweep = 0; sweep < 6; ++sweep) {
    std::vector<uint32_t> values;
    for (int q = 0; q < 2; ++q) {
      for (int step = 0; step < 4; ++step) values.push_back(uint32_t(100 * q + 4 * sweep + step));
    }
    files.AddRecord(Record(100 * SECOND + 4 * SECOND * sweep, header, values));
  }
  files.EndWithMarker(zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);
  return {Span(99 * SECOND, 125 * SECOND, std::move(files))};
}

// BFLD's records from..to in one file per range; a file that more records follow ends in a
// loss of signal, the last one in a file end.
std::vector<ZolkSpanFile> FieldFiles(const std::vector<std::pair<int, int>> &ranges) {
  std::vector<ZolkSpanFile> spans;
  for (const auto &range : ranges) {
    // Each range gets its own file pair and header.
    ZolkFilePair files(Layout(3));
    const int32_t header =
        files.AddHeader(Header({0, 1, 2}, {0}, uint32_t(FIELD_RECORD_SECONDS * SECOND)));
    for (int j = range.first; j < range.second; ++j) {
      const Field b = FieldOfRecord(j);
      // Record UNFILLED_RECORD carries FILL_RAW in x only; y and z keep their values.
      const uint32_t x = j == UNFILLED_RECORD ? uint32_t(FILL_RAW) : Word(b.x);
      files.AddRecord(
          Record(std::lround(FieldRecordBegin(j) * SECOND), header, {x, Word(b.y), Word(b.z)}));
    }
    files.EndWithMarker(&range == &ranges.back() ? zolk::fixtures::ZOLK_NEXT_FILE_OFFSET
                                                 : zolk::fixtures::ZOLK_LOS_OFFSET);
    // The span runs from the first record's begin to the end of the last record, which is its
    // begin plus FIELD_RECORD_SECONDS, rounded to milliseconds.
    const long begin = std::lround(FieldRecordBegin(range.first) * SECOND);
    const long end =
        std::lround((FieldRecordBegin(range.second - 1) + FIELD_RECORD_SECONDS) * SECOND);
    spans.push_back(Span(begin, end, std::move(files)));
  }
  return spans;
}

// SCPT's records (see the header).
std::vector<ZolkSpanFile> PotentialFiles() {
  ZolkFilePair files(Layout(1));
  const int32_t header =
      files.AddHeader(Header({0}, {0}, uint32_t(POTENTIAL_RECORD_SECONDS * SECOND)));
  for (double s = FIRST_POTENTIAL; s <= LAST_POTENTIAL; s += POTENTIAL_RECORD_SECONDS) {
    // POTENTIAL_MISSING gets no record at all, while UNFILLED_POTENTIAL gets a record holding
    // FILL_RAW.
    if (s == POTENTIAL_MISSING) continue;
    const uint32_t value = s == UNFILLED_POTENTIAL ? uint32_t(FILL_RAW) : Word(PotentialAt(s));
    files.AddRecord(Record(std::lround(s * SECOND), header, {value}));
  }
  // The span ends one record length after LAST_POTENTIAL.
  return {Span(99 * SECOND, std::lround((LAST_POTENTIAL + POTENTIAL_RECORD_SECONDS) * SECOND),
               std::move(files))};
}

// A scalar source of n sensors with 1 s records from 99 s.
std::vector<ZolkSpanFile> PlainFiles(int n, uint32_t accum_ms) {
  ZolkFilePair files(Layout(n));
  std::vector<int16_t> sensors;
  for (int s = 0; s < n; ++s) sensors.push_back(int16_t(s));
  const int32_t header = files.AddHeader(Header(sensors, {0}, accum_ms));
  // 32 records from 99 s to 130 s, with every sensor at 7. The span ends at 131 s, one second
  // after the last record.
  for (long s = 99; s <= 130; ++s)
    files.AddRecord(Record(s * SECOND, header, std::vector<uint32_t>(size_t(n), 7)));
  return {Span(99 * SECOND, 131 * SECOND, std::move(files))};
}

// Every source not listed uses the primary's files. FIELD_OFF_LINE has none, so it has neither a
// description nor data.
std::vector<ZolkSpanFile> FilesOf(Source source) {
  switch (source) {
    // The second file's name, of a later minute, differs from the first one's.
    case FIELD:
      return FieldFiles({{0, FIRST_AFTER_GAP}, {FIRST_AFTER_GAP, FIELD_RECORDS}});
    case FIELD_SHORT:
      return FieldFiles({{0, SHORT_FIELD_RECORDS}});
    case POTENTIAL:
      return PotentialFiles();
    case SPIN:
      return PlainFiles(1, 1000);
    case FIELD_NON_SCALAR:
      return PlainFiles(3, 1000);
    case POTENTIAL_NON_SCALAR:
      return PlainFiles(1, 1000);
    case FIELD_OFF_LINE:
      return {};
    default:
      return PrimaryFiles();
  }
}

// Writes description d of source in text form and answers its catalogue entry.
zolk::fixtures::CatalogueEntry WriteDescription(Source source, const MubeDescription &d) {
  // The entry spans the description's start to its end. The file name is the archive name built
  // with kind 'I', with its last character replaced by "V.v3".
  const zolk::fixtures::CatalogueEntry entry = zolk::fixtures::SpanEntry(
      VIRTUALS[source], {d.s_year, d.s_day, d.s_msec}, {d.e_year, d.e_day, d.e_msec},
      zolk::fixtures::CatalogueFileKind::Description);
  std::string name =
      zolk::fixtures::ZolkArchiveName(VIRTUALS[source], d.s_year, d.s_day, d.s_msec, 'I');
  name.replace(name.size() - 1, 1, "V.v3");
  zolk::fixtures::WriteMubeTextFile(ArchiveDirectory() + "/" + name, d);
  return entry;
}

// The descriptions of source: PRIMCHG's first one ends where its second begins.
std::vector<MubeDescription> DescriptionsOf(Source source) {
  // FIELD_OFF_LINE gets no description. For PRIMCHG the copy is split at DESCRIPTION_CHANGE_SEC of
  // DAY: the first description ends there, and the later one starts at that millisecond and keeps
  // the end DAY + DESCRIPTION_DAYS.
  if (source == FIELD_OFF_LINE) return {};
  MubeDescription d = DescriptionOf(source);
  if (source != PRIMARY_CHANGE) return {d};
  MubeDescription later = d;
  d.e_day = DAY;
  d.e_msec = DESCRIPTION_CHANGE_SEC * SECOND;
  later.s_msec = d.e_msec;
  return {d, later};
}

zolk::fixtures::Installation Description() {
  std::vector<zolk::fixtures::HierarchyNode> virtuals;
  // Every source from PRIMARY to FIELD_SHORT becomes a virtual under INS, and CAT2 holds only
  // BFLDC.
  for (int v = PRIMARY; v <= FIELD_SHORT; ++v) virtuals.push_back({VIRTUALS[v], {}});
  // CAT2's catalogue files are never written.
  return zolk::fixtures::CatalogueTestInstallation(
      {{"SPACE", {{"M1", {{"E1", {{"INS", virtuals}, {"CAT2", {{"BFLDC", {}}}}}}}}}}},
      zolk::fixtures::RootCatalogueItems(Root()), {"SPACE:M1:E1:INS", "SPACE:M1:E1:CAT2"});
}

}  // namespace

// Example: record 3 has the field (13, -11, -91).
Field FieldOfRecord(int j) { return Field{10.0 + j, 3.0 * j - 20, double(j * j) - 100}; }

// Records before FIRST_AFTER_GAP follow each other from 99 s, and the rest start again from 120 s.
double FieldRecordBegin(int j) {
  return j < FIRST_AFTER_GAP ? 99 + FIELD_RECORD_SECONDS * j
                             : 120 + FIELD_RECORD_SECONDS * (j - FIRST_AFTER_GAP);
}

// The potential climbs by 3 per record from 7 at FIRST_POTENTIAL, so one record later it is 10.
double PotentialAt(double seconds) {
  return 7 + 3 * std::round((seconds - FIRST_POTENTIAL) / POTENTIAL_RECORD_SECONDS);
}

uint32_t Key(Source source) {
  // The fifth field is the source's value, so each source gets its own key; the other four fields
  // are 1.
  DataKeyFields fields = {1, 1, 1, 1, int16_t(source)};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

uint32_t NoCatalogueFieldKey() {
  // Differs from Key in the fourth field, which is 2, with 1 as the fifth field.
  DataKeyFields fields = {1, 1, 1, 2, 1};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

// Writes the installation first, then each source's descriptions and span files while collecting
// their catalogue entries, then the instrument catalogue from all of them. The environment is set
// to the root before the configuration is reset and read and the database is initialized.
void Install() {
  if (scratch) return;
  scratch = std::make_unique<zolk::fixtures::ScratchDir>();
  zolk::fixtures::WriteInstallation(Root(), Description());
  std::vector<zolk::fixtures::CatalogueEntry> entries;
  for (int v = PRIMARY; v <= FIELD_SHORT; ++v) {
    const Source source = Source(v);
    for (const MubeDescription &d : DescriptionsOf(source)) {
      entries.push_back(WriteDescription(source, d));
    }
    for (const zolk::fixtures::CatalogueEntry &entry : zolk::fixtures::WriteZolkSpan(
             ArchiveDirectory(), Key(source), VIRTUALS[v], FilesOf(source))) {
      entries.push_back(entry);
    }
  }
  zolk::fixtures::WriteInstrumentCatalogue(
      zolk::fixtures::CatalogueStem(Root() + "/db", {"SPACE", "M1", "E1", "INS"}), entries);
  environment = std::make_unique<zolk::fixtures::InstallationEnvironment>(Root());
  CfgResetForTests();
  CfgInit();
  dbInitialize();
}

}  // namespace compinst
