// The reader of catalogue rows' times: the texts the back ends give for whole numbers, and the
// texts that are none.
#include <gtest/gtest.h>

#include "catalogue/db/catalogue_row_time.h"

namespace {

TEST(CatalogueRowTime, WholeNumbersAsTheBackEndsWriteThemAndTextsThatAreNone) {
  struct Case {
    const char *text;
    bool read;
    long value;
  };
  const Case cases[] = {
      {"2004", true, 2004},
      {"099", true, 99},
      {"-5", true, -5},
      {"2004.0", true, 2004},
      {"7.00", true, 7},
      {"0.000", true, 0},
      {"-2147483648", true, -2147483648L},
      {"2147483647", true, 2147483647L},
      {"100.7", false, 0},
      {"7.01", false, 0},
      {"7.0x", false, 0},
      {".0", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"1e3", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    long value = 12345;
    EXPECT_EQ(ReadCatalogueWholeNumber(c.text, &value), c.read);
    EXPECT_EQ(value, c.read ? c.value : 12345) << "a refused text leaves the value";
  }
  long value = 0;
  EXPECT_FALSE(ReadCatalogueWholeNumber(nullptr, &value));
}

// A row's time is three whole numbers; a row too short for them has none.
TEST(CatalogueRowTime, ARowsTimeAndItsOrder) {
  char texts[6][12] = {"2003", "366.0", "5", "2004", "001", "5"};
  char *row[6] = {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
  CatalogueRowTime begin, end;
  ASSERT_TRUE(ReadCatalogueRowTime(row, 6, 0, &begin));
  ASSERT_TRUE(ReadCatalogueRowTime(row, 6, 3, &end));
  EXPECT_FALSE(ReadCatalogueRowTime(row, 5, 3, &end));
  // 2003's day 366 is 2004's day 1 by time number; the two spellings still order, by year.
  EXPECT_EQ(CatalogueRowTimeNumber(begin), CatalogueRowTimeNumber(end));
  EXPECT_TRUE(CatalogueRowTimeEarlier(begin, end));
  EXPECT_FALSE(CatalogueRowTimeEarlier(end, begin));
  // Milliseconds past a day's numbers come after the next day's begin; negative ones before it.
  EXPECT_TRUE(CatalogueRowTimeEarlier({2004, 2, 0}, {2004, 1, 144000001}));
  EXPECT_TRUE(CatalogueRowTimeEarlier({2004, 2, -1}, {2004, 2, 0}));
  EXPECT_TRUE(CatalogueRowTimeEarlier({2004, 99, 86399999}, {2004, 100, 0}));
}

}  // namespace
