// The command-line record of a batch run: which options ArgInfoCreate takes out of argv, what
// it stores and reports, argument removal, and the -BTime/-ETime time syntax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/arg_info.h"
#include "tools/fixtures/command_line.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using zolk::fixtures::CommandLine;
using zolk::fixtures::ScopedEnv;
using zolk::fixtures::StdoutToStderr;

// Unset texts print as "-", so in the records below an unset value differs from an empty one.
std::string Text(const std::optional<std::string> &text) { return text ? *text : "-"; }

std::string Time(const ArgTime &time) {
  return std::to_string(time.year) + "/" + std::to_string(time.day) + " " +
         std::to_string(time.seconds) + "s " + std::to_string(time.nanoseconds) + "ns";
}

// The record in one line, unset texts as "-".
std::string Describe(const ArgInfo &info) {
  // Every field is printed, so each case compares the whole record at once.
  return "F=" + Text(info.fName) + " O=" + Text(info.oName) + " C=" + Text(info.cTbl) +
         " G=" + std::to_string(info.g) + " W=" + std::to_string(info.w) +
         " H=" + std::to_string(info.h) + " B=" + Text(info.bTimeText) + " [" + Time(info.bTime) +
         "] E=" + Text(info.eTimeText) + " [" + Time(info.eTime) + "]";
}

struct Parsed {
  std::string record;
  std::string out;
  std::vector<std::string> left;  // argv up to the new argc
};

// Standard output is captured around ArgInfoCreate, which reports ignored words there. The record
// is described before ArgInfoDestroy.
Parsed Parse(const std::vector<std::string> &words) {
  CommandLine line(words);
  int argc = line.argc();
  testing::internal::CaptureStdout();
  ArgInfo *info = ArgInfoCreate(&argc, line.argv());
  Parsed parsed{Describe(*info), testing::internal::GetCapturedStdout(), line.Words(argc)};
  // Taking options out must leave the slot after the last kept word null.
  EXPECT_EQ(line.argv()[argc], nullptr);
  ArgInfoDestroy(info);
  return parsed;
}

// The record's times when neither -BTime nor -ETime is given: unset texts and all-zero fields.
const char kNoTimes[] = " B=- [0/0 0s 0ns] E=- [0/0 0s 0ns]";

TEST(ArgInfoCreate, TakesItsOptionsOutAndReportsTheRest) {
  struct Case {
    std::vector<std::string> words;
    std::string record;
    std::string out;
    std::vector<std::string> left;
  };
  // Worked numbers: -W 0 and -H 0 are reported yet still taken out of argv, leaving -1. -G
  // 99999999999 becomes 2147483647. 10:20:30 is 10*3600 + 20*60 + 30 = 37230 seconds, and .7 is
  // 700000000 ns.
  const Case cases[] = {
      {{"ZOLKtoPDS", "junk"},
       std::string("F=- O=- C=- G=-1 W=-1 H=-1") + kNoTimes,
       "\n The following command is invalid and is ignored:  junk\n",
       {"ZOLKtoPDS", "junk"}},
      {{"ZOLKtoPDS", "-FName"},
       std::string("F=- O=- C=- G=-1 W=-1 H=-1") + kNoTimes,
       "\n No value for -FName.  Argument ignored.\n",
       {"ZOLKtoPDS", "-FName"}},
      {{"ZOLKtoPDS", "-W", "0", "-H", "0"},
       std::string("F=- O=- C=- G=-1 W=-1 H=-1") + kNoTimes,
       "\n Width of 0 is invalid.  Width argument ignored.\n"
       "\n Height of 0 is invalid.  Height argument ignored.\n",
       {"ZOLKtoPDS"}},
      {{"ZOLKtoPDS", "-G", "-1"},
       std::string("F=- O=- C=- G=-1 W=-1 H=-1") + kNoTimes,
       "",
       {"ZOLKtoPDS"}},
      // The last occurrence wins; a later bad size resets an earlier good one.
      {{"ZOLKtoPDS", "-FName", "a", "-G", "3", "-W", "640", "-FName", "b", "-G", "5", "-H", "480",
        "-W", "-2", "-OName", "out"},
       std::string("F=b O=out C=- G=5 W=-1 H=480") + kNoTimes,
       "\n Width of -2 is invalid.  Width argument ignored.\n",
       {"ZOLKtoPDS"}},
      // Names are case-sensitive; unknown words stay in argv, in order.
      {{"ZOLKtoPDS", "-fname", "x", "-FName", "job", "tail"},
       std::string("F=job O=- C=- G=-1 W=-1 H=-1") + kNoTimes,
       "\n The following command is invalid and is ignored:  -fname\n"
       "\n The following command is invalid and is ignored:  x\n"
       "\n The following command is invalid and is ignored:  tail\n",
       {"ZOLKtoPDS", "-fname", "x", "tail"}},
      // A value that looks like an option is still the value.
      {{"ZOLKtoPDS", "-OName", "-FName", "-G", "99999999999"},
       std::string("F=- O=-FName C=- G=2147483647 W=-1 H=-1") + kNoTimes,
       "",
       {"ZOLKtoPDS"}},
      {{"ZOLKtoPDS", "-BTime", "2004/123:10:20:30.7", "-ETime", "2004/124:0:0:0"},
       "F=- O=- C=- G=-1 W=-1 H=-1 B=2004/123:10:20:30.7 [2004/123 37230s 700000000ns] "
       "E=2004/124:0:0:0 [2004/124 0s 0ns]",
       "",
       {"ZOLKtoPDS"}},
  };
  for (const Case &c : cases) {
    Parsed parsed = Parse(c.words);
    EXPECT_EQ(parsed.record, c.record) << c.words.size() << " words";
    EXPECT_EQ(parsed.out, c.out) << c.record;
    EXPECT_EQ(parsed.left, c.left) << c.record;
  }
}

// A 10000-character name checks that the stored text is not cut to a fixed size.
TEST(ArgInfoCreate, AJobFileNameOfAnyLengthIsKept) {
  std::string name = "/tmp/" + std::string(10000, 'j');
  Parsed parsed = Parse({"ZOLKtoPDS", "-FName", name});
  EXPECT_EQ(parsed.record, "F=" + name + " O=- C=- G=-1 W=-1 H=-1" + kNoTimes);
  EXPECT_EQ(parsed.left, std::vector<std::string>{"ZOLKtoPDS"});
}

TEST(ArgInfoCreate, TheColourTableIsAPathUnderVexorHome) {
  {
    ScopedEnv home("Vexor_GHOME", "/opt/vexor");
    // The -CTbl value is joined to "$Vexor_GHOME/ctable/".
    EXPECT_EQ(Parse({"ZOLKtoPDS", "-CTbl", "rainbow"}).record,
              std::string("F=- O=- C=/opt/vexor/ctable/rainbow G=-1 W=-1 H=-1") + kNoTimes);
  }
  // With Vexor_GHOME unset, the problem goes to standard error and C stays unset.
  ScopedEnv home("Vexor_GHOME", nullptr);
  testing::internal::CaptureStderr();
  Parsed parsed = Parse({"ZOLKtoPDS", "-CTbl", "rainbow"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vexor_GHOME not found in environment!\n");
  EXPECT_EQ(parsed.record, std::string("F=- O=- C=- G=-1 W=-1 H=-1") + kNoTimes);
}

// -version comes last and after an invalid -BTime, yet the run exits 0 with only "1.2".
// StdoutToStderr sends the answer to standard error, which EXPECT_EXIT matches.
TEST(ArgInfoCreate, VersionIsAnsweredBeforeAnyOptionIsRead) {
  CommandLine line({"ZOLKtoPDS", "-BTime", "not-a-time", "-FName", "job", "-version"});
  int argc = line.argc();
  EXPECT_EXIT(
      {
        StdoutToStderr();
        ArgInfoCreate(&argc, line.argv());
      },
      testing::ExitedWithCode(0), "^1\\.2\n$");
}

TEST(ArgInfoShift, RemovesWordsAndNullsTheFreedSlots) {
  struct Case {
    int position, n;
    int result;
    std::vector<std::string> words;
  };
  // Each case gives the position, the count, the expected result and argv after the shift. Example
  // {1, 2}: b and c go, d and e move down, 3 words remain and slots 3 and 4 become null. {4, 2}
  // can remove only e, and position 5 or count 0 change nothing.
  const Case cases[] = {
      {1, 2, 3, {"a", "d", "e", "<null>", "<null>"}},
      {0, 1, 4, {"b", "c", "d", "e", "<null>"}},
      {3, 2, 3, {"a", "b", "c", "<null>", "<null>"}},
      {4, 2, 4, {"a", "b", "c", "d", "<null>"}},  // only the words there are
      {5, 2, 5, {"a", "b", "c", "d", "e"}},
      {1, 0, 5, {"a", "b", "c", "d", "e"}},
  };
  for (const Case &c : cases) {
    // A fresh argv for each case, since the shift changes it in place.
    CommandLine line({"a", "b", "c", "d", "e"});
    // 5 is the word count before the shift; the result is the count after it.
    EXPECT_EQ(ArgInfoShift(line.argv(), c.position, 5, c.n), c.result) << c.position << c.n;
    EXPECT_EQ(line.Words(5), c.words) << c.position << " " << c.n;
  }
}

TEST(ParseArgTime, ReadsTheTimeAndWholeMillisecondsOfTheFraction) {
  // The fraction is cut to whole milliseconds: .0005 gives 0 and .999999 gives 999000000 ns, and
  // "1x" reads as .1. Hours, days and seconds are not range-checked, so 24:00:30 gives 86430 and
  // -1 stays -1.
  const std::pair<const char *, const char *> cases[] = {
      {"2004/123:10:20:30", "2004/123 37230s 0ns"},
      {"2004/123:10:20:30.25", "2004/123 37230s 250000000ns"},
      {"2004/123:10:20:30.7", "2004/123 37230s 700000000ns"},
      {"2004/123:10:20:30.0005", "2004/123 37230s 0ns"},
      {"2004/123:10:20:30.999999", "2004/123 37230s 999000000ns"},
      {"2004/123:10:20:30.", "2004/123 37230s 0ns"},
      {"2004/123:23:59:59.1x", "2004/123 86399s 100000000ns"},
      {"2004/366:24:00:30", "2004/366 86430s 0ns"},  // no range check
      {"1999/1:0:0:-1", "1999/1 -1s 0ns"},
  };
  for (const auto &[text, expected] : cases) {
    ArgTime time;
    ParseArgTime(text, &time);
    EXPECT_EQ(Time(time), expected) << text;
  }
}

TEST(ParseArgTime, ATimeWithoutSecondsEndsTheRun) {
  // Each text lacks the seconds field, down to the empty text. The message goes to standard
  // output, which is sent to standard error for the matcher.
  for (const char *text : {"2004/123:10:20", "2004/123", "2004", ""}) {
    ArgTime time;
    EXPECT_EXIT(
        {
          StdoutToStderr();
          ParseArgTime(text, &time);
        },
        testing::ExitedWithCode(1),
        "^\n Invalid time: " + std::string(text) + "   Aborting\\.\\.\\.\n$")
        << text;
  }
}

}  // namespace
