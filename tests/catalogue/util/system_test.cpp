// Time ordering, temporary/home/user look-ups and the table allocators.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/util/tables.h"
#include "catalogue/util/timecmp.h"
#include "catalogue/util/userinfo.h"
#include "tools/fixtures/scratch_dir.h"

using zolk::fixtures::ScopedEnv;

namespace {

// compare_times gets year, day and milliseconds for each side and is expected to answer -1, 0 or
// 1. A later field only decides when the earlier ones tie, so {2003, 365, 86399999} still comes
// before {2004, 1, 0}.
TEST(CompareTimes, OrdersByYearThenDayThenMilliseconds) {
  struct Case {
    int a[3], b[3], expected;
  };
  const Case cases[] = {
      {{2004, 10, 5}, {2004, 9, 999999}, 1},     {{2004, 10, 5}, {2004, 10, 5}, 0},
      {{2003, 365, 86399999}, {2004, 1, 0}, -1}, {{2004, 1, 10}, {2004, 1, 11}, -1},
      {{2005, 1, 0}, {2004, 366, 5}, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(compare_times(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.expected);
}

TEST(UserInfo, TempDirectory) {
  {
    // A null value unsets TEMP, and the answer is then /tmp. The inner braces end this ScopedEnv
    // before TEMP is set again.
    ScopedEnv temp("TEMP", nullptr);
    EXPECT_STREQ(GetTempDirectory(), "/tmp");
  }
  // A 5000-character value must come back whole.
  std::string longDir(5000, 'd');
  ScopedEnv temp("TEMP", longDir.c_str());
  EXPECT_EQ(std::string(GetTempDirectory()), longDir);
}

TEST(UserInfo, EnvironmentComesFirst) {
  ScopedEnv home("HOME", "/home/zolk");
  ScopedEnv user("USER", "zolkuser");
  EXPECT_STREQ(GetHomeDirectory(), "/home/zolk");
  EXPECT_STREQ(GetUserName(), "zolkuser");
}

TEST(UserInfo, PasswordEntryWhenUnset) {
  ScopedEnv home("HOME", nullptr);
  ScopedEnv user("USER", nullptr);
  // The name is expected from the effective user's password entry and the home from the real
  // user's entry.
  struct passwd *entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(GetUserName(), entry->pw_name);
  std::string expectedHome = getpwuid(getuid())->pw_dir;
  EXPECT_EQ(std::string(GetHomeDirectory()), expectedHome);
}

TEST(UserInfo, NoPasswordEntryGivesUnknownAndNoHome) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to switch to a user without a password entry";
  uid_t stranger = 4242421;
  ASSERT_EQ(getpwuid(stranger), nullptr);
  // EXPECT_EXIT runs the block in a child process, so the unset variables and the dropped root
  // privileges stay out of this process. Exit code 9 marks a failed setresuid, and only 0 passes.
  EXPECT_EXIT(
      {
        unsetenv("HOME");
        unsetenv("USER");
        if (setresuid(stranger, stranger, stranger) != 0) std::exit(9);
        bool ok = std::strcmp(GetUserName(), "unknown") == 0 && GetHomeDirectory() == nullptr;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Tables, ChallocGivesZeroFilledRowsAndNullEnd) {
  // Challoc(3, 10) should give three zeroed rows of 11 bytes each, room for 10 characters and a
  // terminator, and a null fourth entry that ends the table.
  char **table = Challoc(3, 10);
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(table[i], nullptr);
    EXPECT_EQ(std::memcmp(table[i], std::string(11, '\0').data(), 11), 0);
    std::strcpy(table[i], "0123456789");  // length characters and the terminator fit
  }
  EXPECT_EQ(table[3], nullptr);
  Ch_Free(table, 3);

  int **ints = IntAlloc(2, 4);
  ASSERT_NE(ints, nullptr);
  // Writing index 4 of a 4-wide row expects width + 1 ints per row, just like the char rows.
  ints[1][4] = 7;
  EXPECT_EQ(ints[0][0], 0);
  EXPECT_EQ(ints[2], nullptr);
  Int_Free(ints, 2);
}

}  // namespace
