// Tests of the reader's state and source registry: finding and creating source records,
// version numbers, sensor records, initialisation and release.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desc/mube/mube.h"
#include "desc/mube/mube_files.h"
#include "tools/fixtures/mube_binary_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "zolk_reader/zolk_internal.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  // TearDown passes -1 to end any injected allocation failure before freeing, so a test that stops
  // partway cannot make the release or later tests fail to allocate.
  void SetUp() override { init_zolk(); }
  void TearDown() override {
    ir_fail_allocation_after(-1);
    free_experiment_info();
  }

  // Freeing and then initialising again gives each loop case an empty registry and a version
  // counter back at 0, as the version test after its own restart shows.
  static void restart() {
    free_experiment_info();
    init_zolk();
  }
};

// A record is found by key, extension and version together; the last argument creates one on a
// miss. Asking again for 77/""/0 returns the same pointer without growing n_ex, while version 1
// makes a second record at index 1. cur_index and cur_ex always follow the record last found.
TEST_F(Registry, SameTripleGivesSameRecordOtherVersionAnother) {
  ASSERT_EQ(ir_locate_ex(77, "", 0, 1), 1);
  EX_INFO *first = ginfo.cur_ex;
  EXPECT_EQ(ginfo.n_ex, 1);

  ASSERT_EQ(ir_locate_ex(77, "", 0, 1), 1);
  EXPECT_EQ(ginfo.cur_ex, first);
  EXPECT_EQ(ginfo.n_ex, 1);

  ASSERT_EQ(ir_locate_ex(77, "", 1, 1), 1);
  EXPECT_NE(ginfo.cur_ex, first);
  EXPECT_EQ(ginfo.cur_ex->version, 1);
  EXPECT_EQ(ginfo.cur_index, 1);
  EXPECT_EQ(ginfo.n_ex, 2);

  ASSERT_EQ(ir_locate_ex(77, "", 0, 0), 1);
  EXPECT_EQ(ginfo.cur_ex, first);
  EXPECT_EQ(ginfo.cur_index, 0);
}

TEST_F(Registry, ExtensionsMatchOnTheirFirstTwoCharacters) {
  struct Case {
    const char *stored;
    const char *asked;
    bool found;
  };
  // Only the first two characters are kept and compared, so "abc" and "abd" both become "ab" and
  // match, while "a" and "ab" stay different, as do "" and "a".
  const Case cases[] = {
      {"ab", "ab", true},  {"ab", "abc", true}, {"abc", "abd", true}, {"", "", true},
      {"", "a", false},    {"a", "", false},    {"a", "ab", false},   {"ab", "a", false},
      {"ab", "ax", false}, {"ab", "xb", false}, {"a", "a", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\", asked \"" + c.asked + "\"");
    restart();
    ASSERT_EQ(ir_locate_ex(5, c.stored, 0, 1), 1);
    // After restart the stored record is the only one, so a hit can only be that record.
    EXPECT_EQ(ir_locate_ex(5, c.asked, 0, 0), c.found ? 1 : LOCATE_EX_NOT_FOUND);
  }
}

TEST_F(Registry, ExtensionIsStoredWithoutReadingPastItsEnd) {
  // Heap copies of exactly their own length, so that a read past the end is caught.
  for (const char *text : {"", "a", "abc"}) {
    SCOPED_TRACE(text);
    restart();
    const size_t length = std::strlen(text) + 1;
    char *exten = static_cast<char *>(std::malloc(length));
    std::memcpy(exten, text, length);
    ASSERT_EQ(ir_locate_ex(9, exten, 0, 1), 1);
    EXPECT_EQ(ir_locate_ex(9, exten, 0, 0), 1);
    // The block is freed before the check below, which shows the record holds its own copy of the
    // extension rather than the caller's pointer.
    std::free(exten);
    EXPECT_EQ(std::string(ginfo.cur_ex->exten), std::string(text).substr(0, 2));
    // The stored extension is always terminated at index 2, even when the text given was longer.
    EXPECT_EQ(ginfo.cur_ex->exten[2], '\0');
  }
}

// A lookup without create that misses returns LOCATE_EX_NOT_FOUND and changes neither n_ex nor
// cur_ex. A different key, extension or version alone is enough to miss.
TEST_F(Registry, MissWithoutCreateLeavesTheRegistryAlone) {
  EXPECT_EQ(ir_locate_ex(1, "", 0, 0), LOCATE_EX_NOT_FOUND);
  EXPECT_EQ(ginfo.n_ex, 0);
  EXPECT_EQ(ginfo.cur_ex, nullptr);

  ASSERT_EQ(ir_locate_ex(1, "", 0, 1), 1);
  EX_INFO *current = ginfo.cur_ex;
  EXPECT_EQ(ir_locate_ex(2, "", 0, 0), LOCATE_EX_NOT_FOUND);
  EXPECT_EQ(ir_locate_ex(1, "x", 0, 0), LOCATE_EX_NOT_FOUND);
  EXPECT_EQ(ir_locate_ex(1, "", 3, 0), LOCATE_EX_NOT_FOUND);
  EXPECT_EQ(ginfo.n_ex, 1);
  EXPECT_EQ(ginfo.cur_ex, current);
}

// Forty records make the registry grow its list several times. The saved pointers and the
// tab_data_count marks show that earlier records keep their addresses and contents through each
// growth, and cur_index equals creation order.
TEST_F(Registry, GrowthKeepsEarlierSourcesFoundAndInPlace) {
  const int sources = 40;
  std::vector<EX_INFO *> records;
  for (int i = 0; i < sources; ++i) {
    ASSERT_EQ(ir_locate_ex(100 + i, i % 2 ? "u" : "", static_cast<int16_t>(i % 3), 1), 1);
    records.push_back(ginfo.cur_ex);
    records.back()->tab_data_count = i;  // something of the caller's to find again
  }
  EXPECT_EQ(ginfo.n_ex, sources);
  for (int i = 0; i < sources; ++i) {
    ASSERT_EQ(ir_locate_ex(100 + i, i % 2 ? "u" : "", static_cast<int16_t>(i % 3), 0), 1);
    EXPECT_EQ(ginfo.cur_index, i);
    EXPECT_EQ(ginfo.cur_ex, records[i]);
    EXPECT_EQ(ginfo.cur_ex->data_key, static_cast<uint32_t>(100 + i));
    EXPECT_EQ(ginfo.cur_ex->tab_data_count, i);
  }
}

TEST_F(Registry, NewRecordStartsInItsInitialState) {
  ASSERT_EQ(ir_locate_ex(4242, "xy", 7, 1), 1);
  const EX_INFO &ex = *ginfo.cur_ex;
  EXPECT_EQ(ex.data_key, 4242u);
  EXPECT_STREQ(ex.exten, "xy");
  EXPECT_EQ(ex.version, 7);
  EXPECT_EQ(ex.hdr_fd, -1);
  EXPECT_EQ(ex.data_fd, -1);
  EXPECT_EQ(ex.mode_version, 32767);
  EXPECT_EQ(ex.pitch_version, 0);
  EXPECT_EQ(ex.first_open, 1);
  EXPECT_EQ(ex.sel_untouched, 1);
  EXPECT_EQ(ex.max_tdw_len, DESCRIPTION_UNREAD);
  EXPECT_EQ(ex.header_format, HEADER_UNSET);
  EXPECT_EQ(ex.last_sensor, -1);
  EXPECT_EQ(ex.rank, -1);
  for (int32_t length : ex.rank_lengths) EXPECT_EQ(length, -1);
  EXPECT_EQ(ex.positioned, 0);
  EXPECT_EQ(ex.los_flag, 0);
  EXPECT_EQ(ex.mode_role, 0);
  EXPECT_EQ(ex.tab_data_count, 0);
  EXPECT_EQ(ex.tab_data_alloc, nullptr);
  EXPECT_EQ(ex.sensor_sel, nullptr);
  EXPECT_STREQ(ex.hdr_name, "");
  EXPECT_STREQ(ex.data_name, "");

  // ptrs is a separate record allocated along with the source record, and it starts with its
  // offsets and set index unset at -1.
  ASSERT_NE(ex.ptrs, nullptr);
  EXPECT_EQ(ex.ptrs->hdr_len, -1);
  EXPECT_EQ(ex.ptrs->hdr_off, -1);
  EXPECT_EQ(ex.ptrs->set_index, -1);
  EXPECT_EQ(ex.ptrs->set_advanced, 0);
  EXPECT_EQ(ex.ptrs->hdr_fmt_one, nullptr);
}

TEST_F(Registry, VersionNumbersCountFromZeroEachConversion) {
  for (int16_t expected : {0, 1, 2}) {
    // The start value of -5 shows that the number is written out, not read in: 0, 1, 2 on
    // successive calls, and 0 again after a restart.
    int16_t version = -5;
    get_version_number(&version);
    EXPECT_EQ(version, expected);
  }
  restart();
  int16_t version = -5;
  get_version_number(&version);
  EXPECT_EQ(version, 0);
}

// Once 0 and 1 have been issued, a record with key 0 and version 4 lends that version: the next
// call returns 4 and sets every key-0 record holding 4 to -1. The key-50 record is not touched,
// and the following call returns 2 from the counter.
TEST_F(Registry, ReleasedRecordLendsItsVersionOnce) {
  int16_t version;
  get_version_number(&version);  // 0
  get_version_number(&version);  // 1
  ASSERT_EQ(ir_locate_ex(50, "", 1, 1), 1);
  ASSERT_EQ(ir_locate_ex(0, "", 4, 1), 1);  // records with key 0 lend their versions
  EX_INFO *lender = ginfo.cur_ex;
  ASSERT_EQ(ir_locate_ex(0, "a", 4, 1), 1);
  EX_INFO *twin = ginfo.cur_ex;

  get_version_number(&version);
  EXPECT_EQ(version, 4);
  EXPECT_EQ(lender->version, -1);
  EXPECT_EQ(twin->version, -1);

  get_version_number(&version);
  EXPECT_EQ(version, 2);
}

TEST_F(Registry, InitTwiceChangesNothing) {
  ASSERT_EQ(ir_locate_ex(3, "", 0, 1), 1);
  int16_t version;
  get_version_number(&version);
  void *scratch = ir_tmp_space;
  // The state is copied by value so the comparison sees the fields as they were before the second
  // init.
  const READER_STATE before = ginfo;

  init_zolk();

  EXPECT_EQ(ginfo.n_ex, before.n_ex);
  EXPECT_EQ(ginfo.ex_list, before.ex_list);
  EXPECT_EQ(ginfo.cur_ex, before.cur_ex);
  EXPECT_EQ(ginfo.next_version, before.next_version);
  EXPECT_EQ(ir_tmp_space, scratch);
  EXPECT_EQ(ir_locate_ex(3, "", 0, 0), 1);
}

TEST_F(Registry, InitPreparesScratchSpaceAndRaisesTheOpenFileLimit) {
  // The state is freed first so init_zolk runs its full setup instead of finding itself already
  // initialised.
  free_experiment_info();
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // The soft limit on open files is lowered to 64, or to the hard limit if that is lower, so the
  // raise back to the hard limit can be seen.
  limit.rlim_cur = limit.rlim_max > 64 ? 64 : limit.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

  init_zolk();

  EXPECT_EQ(InitZolkEntry, ZOLK_INIT_MARK);
  EXPECT_NE(ir_tmp_space, nullptr);
  EXPECT_EQ(ir_tmp_bytes, 1024u);
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, limit.rlim_max);
}

// Each allocation of a new record in turn fails: the status tells which, and the registry
// keeps no trace of the record.
TEST_F(Registry, RecordWhoseAllocationFailsIsNotRegistered) {
  struct Case {
    bool earlier_source;
    int successes;
    int status;
  };
  // With no earlier record, failing the first or second allocation gives LOCATE_EX_NO_MEMORY and
  // failing the third gives LOCATE_EX_NO_PTR_REC. With one earlier record, the first two failures
  // give LOCATE_EX_NO_EXPANSION instead.
  const Case cases[] = {
      {false, 0, LOCATE_EX_NO_MEMORY},   {false, 1, LOCATE_EX_NO_MEMORY},
      {false, 2, LOCATE_EX_NO_PTR_REC},  {true, 0, LOCATE_EX_NO_EXPANSION},
      {true, 1, LOCATE_EX_NO_EXPANSION}, {true, 2, LOCATE_EX_NO_PTR_REC},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "earlier source " << c.earlier_source << ", failing after " << c.successes);
    restart();
    EX_INFO *earlier = nullptr;
    if (c.earlier_source) {
      ASSERT_EQ(ir_locate_ex(1, "", 0, 1), 1);
      earlier = ginfo.cur_ex;
    }
    const int32_t count = ginfo.n_ex;

    ir_fail_allocation_after(c.successes);
    EXPECT_EQ(ir_locate_ex(2, "", 0, 1), c.status);
    // The injected failure is lifted before the checks, so the retry at the end can allocate.
    ir_fail_allocation_after(-1);

    EXPECT_EQ(ginfo.n_ex, count);
    // cur_ex still names the earlier record, or null, so the failed record never became current.
    EXPECT_EQ(ginfo.cur_ex, earlier);
    EXPECT_EQ(ir_locate_ex(2, "", 0, 0), LOCATE_EX_NOT_FOUND);
    // A retry with the same triple succeeds and adds exactly one record, so the failure left no
    // half-registered entry.
    EXPECT_EQ(ir_locate_ex(2, "", 0, 1), 1);
    EXPECT_EQ(ginfo.n_ex, count + 1);
  }
}

// Twenty-six sensor records are created. Each starts with null data and zero samples, and
// zox_count counts every one. valid_zox_data_structure returns 1 only for records handed out here,
// and 0 for a zeroed record built by the test and for null.
TEST_F(Registry, SensorRecordsAreRegisteredAndTheListGrows) {
  std::vector<ZOX_DATA *> records;
  for (int i = 0; i < 26; ++i) {
    ZOX_DATA *record = nullptr;
    ASSERT_EQ(create_zox_data_structure(&record), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->data, nullptr);
    EXPECT_EQ(record->num_sample, 0);
    records.push_back(record);
  }
  EXPECT_EQ(ginfo.zox_count, 26);
  for (ZOX_DATA *record : records) EXPECT_EQ(valid_zox_data_structure(record), 1);

  ZOX_DATA stranger{};
  EXPECT_EQ(valid_zox_data_structure(&stranger), 0);
  EXPECT_EQ(valid_zox_data_structure(nullptr), 0);
}

// Before any list exists, failing the first allocation gives CREATE_ZOX_NO_LIST and failing the
// second gives CREATE_ZOX_NO_MEMORY. After 25 records, a failed first allocation reports
// CREATE_ZOX_NO_EXPANSION, and the count stays 25 until a retry succeeds.
TEST_F(Registry, SensorRecordAllocationFailures) {
  ZOX_DATA *record = nullptr;
  ir_fail_allocation_after(0);
  EXPECT_EQ(create_zox_data_structure(&record), CREATE_ZOX_NO_LIST);
  ir_fail_allocation_after(1);
  EXPECT_EQ(create_zox_data_structure(&record), CREATE_ZOX_NO_MEMORY);
  EXPECT_EQ(ginfo.zox_count, 0);

  for (int i = 0; i < 25; ++i) ASSERT_EQ(create_zox_data_structure(&record), 1);
  ir_fail_allocation_after(0);
  EXPECT_EQ(create_zox_data_structure(&record), CREATE_ZOX_NO_EXPANSION);
  EXPECT_EQ(ginfo.zox_count, 25);
  EXPECT_EQ(create_zox_data_structure(&record), 1);
  EXPECT_EQ(ginfo.zox_count, 26);
}

// Zero-filled blocks from calloc, so the reader's release can free them with free().
template <typename T>
T *allocate(size_t count) {
  return static_cast<T *>(std::calloc(count, sizeof(T)));
}

TEST_F(Registry, FreeingSensorRecordArraysIgnoresStrangers) {
  ZOX_DATA *record = nullptr;
  ASSERT_EQ(create_zox_data_structure(&record), 1);
  record->data = allocate<uint32_t>(8);
  record->data_cap = 8;
  record->start_az = allocate<float>(16);
  // stop_az points into start_az's block, so only start_az is a separate allocation. Both must
  // come back null.
  record->stop_az = record->start_az + 8;
  record->pitch_work = allocate<PITCH_WORK>(1);
  record->pitch_work->samples = allocate<PITCH_SAMPLE>(8);

  ir_free_zox_data_ptr(record);
  EXPECT_EQ(record->data, nullptr);
  EXPECT_EQ(record->data_cap, 0u);
  EXPECT_EQ(record->start_az, nullptr);
  EXPECT_EQ(record->stop_az, nullptr);
  EXPECT_EQ(record->pitch_work, nullptr);

  // A record the reader never handed out is left as it is (freeing these would be caught).
  uint32_t words[4];
  // This record was never handed out and its data points at stack memory, so the free call must
  // recognise it as unregistered and leave it untouched.
  ZOX_DATA stranger{};
  stranger.data = words;
  ir_free_zox_data_ptr(&stranger);
  EXPECT_EQ(stranger.data, words);
}

TEST_F(Registry, FreeReleasesEverythingClosesFilesAndMube) {
  ASSERT_EQ(ir_locate_ex(11, "", 0, 1), 1);
  EX_INFO *ex = ginfo.cur_ex;
  ex->hdr_fd = open("/dev/null", O_RDONLY);
  ex->data_fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(ex->hdr_fd, 0);
  ASSERT_GE(ex->data_fd, 0);
  const int hdr_fd = ex->hdr_fd;
  const int data_fd = ex->data_fd;
  // Arrays of every kind the record owns; the leak check at exit sees any left behind.
  ex->sensor_sel = allocate<uint8_t>(4);
  ex->tbl_types = allocate<uint8_t>(2);
  ex->cal_block = allocate<int16_t>(4);
  // cal_use and cal_count point inside cal_block, and hdr_rec points at hdr_buf, so only the
  // owning blocks are separate allocations.
  ex->cal_use = ex->cal_block;
  ex->cal_count = ex->cal_block + 2;
  ex->consts = allocate<float>(16);
  ex->sen_time_off = allocate<int32_t>(4);
  ex->combo_of = allocate<int16_t>(4);
  ex->hdr_buf = allocate<uint8_t>(64);
  ex->hdr_rec = ex->hdr_buf;
  ex->ptrs->hdr_fmt_one = allocate<HDR_FORMAT_ONE>(1);
  ZOX_DATA *record = nullptr;
  ASSERT_EQ(create_zox_data_structure(&record), 1);
  record->hdr_vals = allocate<int32_t>(4);
  record->cal_counts = allocate<int16_t>(2);

  zolk::fixtures::ScratchDir dir;
  const std::string description = (dir.path() / "ABC20040100000I").string();
  zolk::fixtures::WriteMubeBinaryFile(description, zolk::fixtures::MubeDescription{});
  ASSERT_EQ(InitializeMUBEFromFile(description.c_str()), 1);
  // One description is open now, so its drop to zero after free_experiment_info comes from the
  // release.
  ASSERT_EQ(MubeOpenCount(), 1);

  free_experiment_info();

  EXPECT_EQ(MubeOpenCount(), 0);
  // InitZolkEntry back at 0 lets the init_zolk below start over. The old record 11 is then no
  // longer found.
  EXPECT_EQ(InitZolkEntry, 0);
  EXPECT_EQ(ginfo.n_ex, 0);
  EXPECT_EQ(ginfo.ex_list, nullptr);
  EXPECT_EQ(ginfo.cur_ex, nullptr);
  EXPECT_EQ(ginfo.zox_list, nullptr);
  EXPECT_EQ(ginfo.zox_count, 0);
  EXPECT_EQ(ir_tmp_space, nullptr);
  EXPECT_EQ(ir_tmp_bytes, 0u);
  // fcntl with F_GETFD returns -1 on a descriptor that is not open, which shows both were closed.
  EXPECT_EQ(fcntl(hdr_fd, F_GETFD), -1);
  EXPECT_EQ(fcntl(data_fd, F_GETFD), -1);

  init_zolk();
  EXPECT_EQ(ir_locate_ex(11, "", 0, 0), LOCATE_EX_NOT_FOUND);
}

// ir_free_ex_structure nulls what it frees, including ptrs, and sets the descriptors to -1. A
// second call, and the one TearDown makes through free_experiment_info, therefore finds nothing
// left to free or close.
TEST_F(Registry, ReleasingARecordTwiceIsHarmless) {
  ASSERT_EQ(ir_locate_ex(12, "", 0, 1), 1);
  EX_INFO *ex = ginfo.cur_ex;
  ex->data_buf = allocate<uint8_t>(16);
  ex->data_fd = open("/dev/null", O_RDONLY);
  ir_free_ex_structure(ex);
  EXPECT_EQ(ex->data_buf, nullptr);
  EXPECT_EQ(ex->ptrs, nullptr);
  EXPECT_EQ(ex->data_fd, -1);
  ir_free_ex_structure(ex);  // free_experiment_info releases it once more
}

}  // namespace
