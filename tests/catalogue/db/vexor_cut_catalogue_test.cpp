// The dBase catalogue's look-up over a catalogue table cut short inside the record of the
// covering entry's predecessor: the covering entry is still answered with its own file name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "catalogue/db/db.h"
#include "tests/catalogue/db/test_installation.h"

namespace {

using testinst::Entry;
using testinst::Msec;

const int ABC = 2;

size_t LittleEndian16(const std::string &bytes, size_t at) {
  return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8;
}

}  // namespace

TEST(VexorCutCatalogue, PredecessorInACutRecordLeavesTheCoveringEntryIntact) {
  testinst::Install();
  unsetenv("USER_DATA");
  // In key order the day-6 entry comes first, but its row is the table's last.
  testinst::WriteInsCatalogue(
      {Entry("ABC", 2004, 7, 0, 2004, 8, 0), Entry("ABC", 2004, 6, 0, 2004, 7, Msec(12, 0))});
  const std::string table = testinst::InsStem() + ".HD.DBF";
  std::ifstream in(table, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  in.close();
  const size_t headerLength = LittleEndian16(bytes, 8);
  const size_t recordLength = LittleEndian16(bytes, 10);
  // The second row keeps its name, year and day, but not its milliseconds.
  std::filesystem::resize_file(table, headerLength + recordLength + 16);

  char path[DB_PATH_SIZE] = "";
  char dataPath[DB_PATH_SIZE] = "";
  EXPECT_EQ(dbZOLKGetFile(testinst::InsKey(ABC), 2004, 7, int(Msec(13, 0)), 2004, 7,
                          int(Msec(14, 0)), _H_, "", path, dataPath),
            1);
  EXPECT_EQ(std::string(path), testinst::InsPostPath() + "/ABC20040070000H");
  testinst::RemoveInsCatalogue();
}
