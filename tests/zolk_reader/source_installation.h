// The installation the reader's file tests run on: one virtual instrument SPACE/M1/E1/INS/ABC
// whose descriptions, header and data files and catalogue each test writes, read into the
// process once with the dBase catalogue.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "tools/fixtures/mube_description_writer.h"
#include "tools/fixtures/zolk_writer.h"

namespace zolksrc {

// Makes the installation (once per process) and points the process at it.
void Install();

DataKey Key();
// Where the archive's files of ABC are, and the real-time files of ABC.
std::filesystem::path ArchiveDir();
std::filesystem::path RealTimeHeader();
std::filesystem::path RealTimeData();

// The values of a description that the file tests vary.
struct Layout {
  int16_t n_sensors = 2;
  int16_t swp_len = 4;
  int16_t max_nss = 2;
  int16_t max_packing = 1;
  int8_t smp_id = 0;
  int8_t sen_mode = 3;
  int8_t da_method = 0;
  int8_t tdw_len = 8;
  int8_t nano_defined = 0;
  int32_t data_len = 0;               // 0: room for max_nss sets of n_sensors x swp_len values
  std::vector<int32_t> time_offsets;  // per sensor; empty: all 0
  int8_t fill_flag = 0;
  int32_t fill = 0;
  struct CalSet {
    int16_t use = 0;
    int8_t word_len = 8;
    int8_t target = 1;
    int8_t scope = 1;
  };
  std::vector<CalSet> cal_sets;
};

// A description of ABC with that layout for the span from (year, day, msec) to the end.
zolk::fixtures::MubeDescription Description(const Layout &layout, int16_t year, int16_t day,
                                            int32_t msec, int16_t end_year, int16_t end_day,
                                            int32_t end_msec);

// The archive's header and data file of a span that begins at (year, day, msec).
std::filesystem::path ArchiveFile(int16_t year, int16_t day, int32_t msec, char kind);

// The writer's record layout of a description.
zolk::fixtures::ZolkRecordLayout RecordLayout(const zolk::fixtures::MubeDescription &description);

// An empty file pair in the record layout of description, whose catalogue entry covers begin
// to end.
zolk::fixtures::ZolkSpanFile EmptySpanFile(const zolk::fixtures::MubeDescription &description,
                                           const zolk::fixtures::CatalogueTime &begin,
                                           const zolk::fixtures::CatalogueTime &end);

// Writes the descriptions (text format) and the file pairs into the archive, and the catalogue
// that lists them all.
void WriteSource(const std::vector<zolk::fixtures::MubeDescription> &descriptions,
                 const std::vector<zolk::fixtures::ZolkSpanFile> &files);

// Rewrites the text of a description written by WriteSource with its own span ending at end;
// the catalogue still lists it for the span it was written with.
void CutOwnSpan(zolk::fixtures::MubeDescription description,
                const zolk::fixtures::CatalogueTime &end);

// Milliseconds of day of a clock time.
int32_t Msec(int hour, int minute, int second = 0);

}  // namespace zolksrc
