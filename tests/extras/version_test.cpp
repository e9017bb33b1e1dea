// The revision text and the "-version" option, which ends the process (run in a child).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extras/version.h"
#include "tools/fixtures/command_line.h"

namespace {

using zolk::fixtures::CommandLine;
using zolk::fixtures::StdoutToStderr;

// The second call must return the very same pointer, not just equal text, so the revision text is
// kept between calls.
TEST(Version, TheRevisionIsTheWordAfterTheUnitName) {
  const char *revision = ProgRev();
  EXPECT_STREQ(revision, "1.2");
  EXPECT_EQ(ProgRev(), revision);
}

TEST(Version, VersionAnywhereOnTheLinePrintsTheRevisionAndEnds) {
  const std::vector<std::vector<std::string>> lines = {
      {"ZOLKtoPDS", "-FName", "job", "-version"},
      {"-version"},
      {"ZOLKtoPDS", "-version", "-BTime", "bad"},
  };
  for (const std::vector<std::string> &words : lines) {
    CommandLine args(words);
    // EXPECT_EXIT runs the block in a child. StdoutToStderr is needed because the pattern is
    // matched against stderr, and it must be exactly "1.2" and a line end.
    EXPECT_EXIT(
        {
          StdoutToStderr();
          CheckVersionArg(args.argc(), args.argv());
        },
        testing::ExitedWithCode(0), "^1\\.2\n$")
        << words.size();
  }
}

TEST(Version, OtherWordsLeaveNoTrace) {
  // Only the exact word "-version" counts: other case, a suffix, no dash or two dashes all leave
  // no output, and the call returns.
  CommandLine args({"ZOLKtoPDS", "-Version", "-versions", "version", "--version", "-FName", "job"});
  testing::internal::CaptureStdout();
  CheckVersionArg(args.argc(), args.argv());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
