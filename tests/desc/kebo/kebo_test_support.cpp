// Helpers of the KEBO query tests: a stand-in installation behind the KEBO cache.
#include "tests/desc/kebo/kebo_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

#include "desc/kebo/kebo_cache.h"

namespace kebo_test {

namespace {

// The source callbacks are plain functions with no context argument, so they reach the
// installation through this pointer. A second live installation would take it over, and the first
// one's destructor would then null it.
const KeboInstallation *current = nullptr;

const char *VirtualNameOf(DataKey key) { return current->VirtualName(key); }

// An unknown key gives an empty name and returns 0. Otherwise the four upper levels are the fixed
// letters P, M, E and I, and each name is cut to kKeboLevelNameSize by snprintf.
int KeyToStrings(DataKey key, char *project, char *mission, char *experiment, char *instrument,
                 char *vinst) {
  const char *name = current->VirtualName(key);
  if (*name == '\0') return 0;
  const char *levels[5] = {"P", "M", "E", "I", name};
  char *out[5] = {project, mission, experiment, instrument, vinst};
  for (int level = 0; level < 5; ++level) {
    std::snprintf(out[level], kKeboLevelNameSize, "%s", levels[level]);
  }
  return 1;
}

// No key has a config path, the home is the scratch directory, and no key is promoted.
const char *NoCfgPath(DataKey, const char *) { return nullptr; }
const char *Home() { return current->home().c_str(); }
int NoPromotion(DataKey) { return 0; }

// The initializer order has to match the field order of KeboSources.
const KeboSources kSources = {VirtualNameOf, KeyToStrings, NoCfgPath, Home, NoPromotion};

}  // namespace

// `current` is set before the sources are installed so that any callback reaches this
// installation. The reset comes last, so the cache starts empty against these sources.
KeboInstallation::KeboInstallation() {
  current = this;
  SetKeboSources(&kSources);
  KeboCacheReset();
}

// The cache is emptied while these sources are still installed, then they are removed, and the
// pointer is cleared last.
KeboInstallation::~KeboInstallation() {
  KeboCacheReset();
  SetKeboSources(nullptr);
  current = nullptr;
}

// The file is written under home_ using the instrument's own vinst. That is the same path PathOf
// gives for the new key.
DataKey KeboInstallation::Add(const zolk::fixtures::KeboInstrumentDesc &instrument) {
  const DataKey key = AddWithoutFile(instrument.vinst);
  zolk::fixtures::WriteKeboInstrument(home_, instrument);
  return key;
}

DataKey KeboInstallation::AddWithoutFile(const std::string &vinst) {
  // Keys are 1, 2, 3 and so on, in order of addition. They are never 0, and since entries are
  // never removed they never repeat.
  const DataKey key = static_cast<DataKey>(vinsts_.size() + 1);
  vinsts_[key] = vinst;
  return key;
}

// The new file is written at the instrument's vinst while the date is set on the key's path. The
// two are the same file only if the instrument keeps the key's vinst.
void KeboInstallation::Rewrite(DataKey key, const zolk::fixtures::KeboInstrumentDesc &instrument,
                               time_t seconds) {
  zolk::fixtures::WriteKeboInstrument(home_, instrument);
  Date(key, seconds);
}

void KeboInstallation::Date(DataKey key, time_t seconds) {
  // Sets both the access and modification times to `seconds`. It throws if the file is missing, as
  // it is for a key from AddWithoutFile.
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (utimensat(AT_FDCWD, PathOf(key).c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot date " + PathOf(key));
  }
}

std::string KeboInstallation::PathOf(DataKey key) const {
  return zolk::fixtures::KeboInstrumentPath(home_, VirtualName(key));
}

// An unknown key gives an empty string, which KeyToStrings answers with 0.
const char *KeboInstallation::VirtualName(DataKey key) const {
  auto it = vinsts_.find(key);
  return it == vinsts_.end() ? "" : it->second.c_str();
}

// The read test's expected answers come from these values. For example, calibration set 1 stores
// source 'Q', which is answered as 'V', and scan 2's second unit has no units_index, which gives
// -558.
zolk::fixtures::KeboInstrumentDesc RichInstrument() {
  using namespace zolk::fixtures;
  KeboInstrumentDesc in;
  in.vinst = "RICH1";
  in.version = 2.5f;
  in.institution = "ZIS";
  in.project = "PRJ";
  in.mission = "MSN";
  in.experiment = "EXP";
  in.instrument = "INS";
  in.data_type_mask = 0x1f;
  in.plot_avail_flag = 1;
  in.total_units = 4;
  in.flow_into = 'n';
  in.group_names = {"Ions", "Electrons", "Misc"};
  in.stated_groups[0] = {0, 2};
  in.sensors = {
      {"H+", "Hx", "h.qvt", 10, 20, 0, 1, 1, 'S', {0, 1}, {}, {3, 4}},
      {"e-", "Ex", {}, 11, 21, 1, 0, 0, {}, {2}, {}, {}},
      {"He++", "Hy", {}, 12, 22, 0, 1, 1, {}, {1, 3}, {}, {}},
      {"O+", "Ez", {}, 13, 23, 1, 2, 1, {}, {3}, {}, {}},
  };
  KeboScanUnitDesc one;
  one.units_index = 2;
  one.var_units = 5;
  one.spacing = 'L';
  one.bin_location = 'C';
  one.scan_qvt_sensor = 7;
  KeboScanUnitDesc first, gap, last;
  first.units_index = 0;
  first.var_units = 4;
  first.spacing = 'L';
  first.bin_location = 'E';
  first.scan_qvt_sensor = 9;
  first.v_scan_qvt_sensor = 8;
  first.v_scan_ub_qvt_sensor = 6;
  gap.units_index = 1;
  gap.spacing = 'G';
  last.units_index = 3;
  last.var_units = 6;
  last.var_units_ub = 1;
  last.spacing = 'L';
  KeboScanUnitDesc broken;  // no units_index
  broken.spacing = 'L';
  // Scan 0 has one unit. Scan 1 has three, with a middle unit that has no var_units. Scan 2 ends
  // with the broken unit.
  in.scans = {{{}, {one}}, {{}, {first, gap, last}}, {{}, {first, broken}}};
  KeboItemDesc gain;
  gain.name = "Gain";
  gain.short_name = "G";
  gain.kebo_num = 30;
  gain.mube_num = 40;
  gain.unit_numbers = {1};
  gain.based_on_sensors = {-1};
  gain.number_cal_sensors = 1;
  gain.source = 's';
  gain.modify_flag = 'Y';
  KeboItemDesc offset;
  offset.name = "Offset";
  offset.based_on_sensors = {1, 3};
  offset.number_cal_sensors = 2;
  offset.source = 'Q';
  in.cal_sets = {gain, offset};
  KeboItemDesc normal, burst;
  normal.name = "Normal";
  normal.short_name = "N";
  normal.kebo_num = 50;
  normal.mube_num = 60;
  normal.unit_numbers = {0};
  burst.name = "Burst";
  burst.kebo_num = 51;
  burst.mube_num = 61;
  in.modes = {normal, burst};
  KeboUnitDesc counts;
  counts.label = "counts";
  counts.short_description = "cts";
  counts.long_description = "raw counts";
  counts.min = 0.0f;
  counts.max = 65535.0f;
  counts.scaling = 0;
  counts.id = 100;
  counts.tbl_app_flags = {1, 258};
  counts.tbl_app_opers = {0, 1001};
  KeboUnitDesc energy, density, speed;
  energy.label = "eV";
  energy.id = 101;
  density.label = "cm^-3";
  speed.label = "km/s";
  speed.num_tables = 0;
  in.units = {{0, counts}, {1, energy}, {2, density}, {3, speed}};
  KeboItemDesc quality;
  quality.name = "Quality";
  quality.short_name = "Q";
  quality.unit_numbers = {0};
  in.data_quality = quality;
  in.extra_fields = {
      IntField("instrument_dep", 3),
      CharField("cyclic", 'Y'),
      FloatField("mass_min", 1.0f),
      FloatField("mass_max", 32.0f),
      IntField("num_bin_sets", 1),
      StructField("Bin0",
                  {IntField("num_bins", 16), FloatField("min", 0.5f), FloatField("max", 8.0f),
                   IntField("bin_scaling", 1), IntField("method", 0)}),
      StructField(
          "Image",
          {IntField("num_lat_longs", 2), CharField("format", 'R'), FloatField("lat_min", -90.0f),
           StructField("LatLong1", {IntField("lat_num", 5), StringField("lat_def", "north")})}),
      StructField("Moments", {FloatField("moment_mass", 1.5f), IntField("velocity_unit", 2),
                              CharField("potential_defined", 'N')}),
  };
  return in;
}

// Loads the key and gets its slot and vinst; a negative slot returns an empty list. The stored
// cells are read from "v2_<vinst>.<field>" as ints, and the list is then freed.
std::vector<int> StoredInts(DataKey key, const std::string &field) {
  std::string vinst;
  const int slot = ReloadKEBOandGetVirtual(key, &vinst);
  std::vector<int> values;
  if (slot < 0) return values;
  DescValueNode *list = nullptr;
  Find_Name(slot, ("v2_" + vinst + "." + field).c_str(), &list);
  for (const DescValueNode *node = list; node != nullptr; node = node->next) {
    values.push_back(node->value.i);
  }
  FreeKeboVals(&list);
  return values;
}

}  // namespace kebo_test
