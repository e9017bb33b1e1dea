// Helpers of the KEBO query tests: a stand-in installation behind the KEBO cache (data keys
// named P/M/E/I/<vinst>, the home directory a fresh temporary directory) in which a test
// describes instruments and gets their KEBO files where the cache looks.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "desc/kebo/kebo_sources.h"
#include "tools/fixtures/kebo_instrument_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace kebo_test {

class KeboInstallation {
 public:
  // Makes the cache use this installation, starting from an empty cache.
  KeboInstallation();
  // Empties the cache and gives it back the real installation.
  ~KeboInstallation();
  KeboInstallation(const KeboInstallation &) = delete;
  KeboInstallation &operator=(const KeboInstallation &) = delete;

  // Writes the instrument's KEBO file and answers a new data key naming it.
  DataKey Add(const zolk::fixtures::KeboInstrumentDesc &instrument);
  // A data key whose virtual instrument has no KEBO file anywhere.
  DataKey AddWithoutFile(const std::string &vinst);
  // Rewrites key's KEBO file and dates it `seconds` (so a later time reloads it).
  void Rewrite(DataKey key, const zolk::fixtures::KeboInstrumentDesc &instrument, time_t seconds);
  // Dates key's KEBO file.
  void Date(DataKey key, time_t seconds);

  const std::string &home() const { return home_; }
  std::string PathOf(DataKey key) const;
  const char *VirtualName(DataKey key) const;

 private:
  zolk::fixtures::ScratchDir dir_;
  std::string home_ = dir_.path().string();
  std::map<DataKey, std::string> vinsts_;
};

// One instrument with every kind of record: 4 sensors in 3 groups (group 0 stated as a list,
// group 1 left to derive), 3 scans, 2 calibration sets (set 0 covers every sensor), 2 modes,
// 4 units, data quality, an averaging range, a bin set, an image and moments.
zolk::fixtures::KeboInstrumentDesc RichInstrument();

// The cells of key's loaded store under `field` (below "v2_<vinst>."), as ints; empty when
// absent. Loads the key first.
std::vector<int> StoredInts(DataKey key, const std::string &field);

}  // namespace kebo_test
