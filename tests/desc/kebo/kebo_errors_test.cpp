// kebo_error_str: the table's texts, the fallback for codes without one, the system's error
// text in "%s", the path of the KEBO file in question, and the caller's buffer size.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "desc/kebo/kebo_codes.h"
#include "desc/kebo/kebo_read.h"
#include "tests/desc/kebo/kebo_test_support.h"
#include "tools/fixtures/config_writer.h"

namespace {

using kebo_test::KeboInstallation;

// The 512-byte buffer is big enough for the texts and temporary paths used here; the returned
// pointer is the buffer, copied into a std::string.
std::string ErrorText(int code) {
  char buffer[512];
  return kebo_error_str(code, buffer, sizeof buffer);
}

// SetUp adds the instrument ERR and reads its sensor count once, so ERR's file is current and
// every expected text ends with its path.
class KeboErrorsTest : public testing::Test {
 protected:
  void SetUp() override {
    zolk::fixtures::KeboInstrumentDesc in;
    in.vinst = "ERR";
    key_ = installation_.Add(in);
    int count = 0;
    ReadKebo(key_, "", KDT_SENSOR, 0, 0, KW_COUNT, &count, sizeof count);  // makes ERR current
    path_ = installation_.PathOf(key_);
  }

  KeboInstallation installation_;
  DataKey key_ = 0;
  std::string path_;
};

TEST_F(KeboErrorsTest, TextThenArrowThenTheCurrentFile) {
  // Every text takes the form table text, then " --> ", then the current KEBO file's path.
  EXPECT_EQ(ErrorText(-588), "KEBO: Can't find KEBO file! --> " + path_);
  EXPECT_EQ(ErrorText(-549), "KEBO: Unknown What Field Specified --> " + path_);
  EXPECT_EQ(ErrorText(-612),
            "KEBO: format error: variable scan upper band qvt number (v_scan_ub_qvt_sensor) --> " +
                path_);
  // Codes -145 and -149 carry a "server:" prefix instead of "KEBO:".
  EXPECT_EQ(ErrorText(-145), "server: Invalid project! --> " + path_);
  EXPECT_EQ(ErrorText(-149), "server: Invalid virtual instrument! --> " + path_);
}

TEST_F(KeboErrorsTest, EveryCodeGetsAText) {
  // Every code from -612 to -500 must yield a "KEBO: " text ending in the path, including codes
  // the table leaves empty.
  for (int code = -612; code <= -500; ++code) {
    const std::string text = ErrorText(code);
    EXPECT_EQ(text.rfind("KEBO: ", 0), 0u) << code;
    EXPECT_NE(text.find(" --> " + path_), std::string::npos) << code;
  }
  // These codes fall back to "Unknown error code": -585 to -587 have no table entry, -613 lies
  // below the range, and -150, 0 and 1 lie outside it.
  for (int code : {-585, -586, -587, -613, -150, 0, 1}) {
    EXPECT_EQ(ErrorText(code),
              "KEBO: Unknown error code " + std::to_string(code) + " --> " + path_);
  }
  EXPECT_EQ(KeboErrorText(-586), nullptr);
  // The raw table text keeps its "%s" unfilled; only kebo_error_str substitutes it.
  EXPECT_STREQ(KeboErrorText(-501), "KEBO: open %s.");
}

// A KEBO file that does not parse is refused with -500, whose text says so and names the file,
// the error and its line; once another file is current, the line of the first is not claimed.
TEST_F(KeboErrorsTest, AFileThatDoesNotParseNamesItselfAndItsLine) {
  int count = 0;
  // Dating the file 1000 and then 2000 makes the rewritten file newer, so the cache parses it
  // again instead of keeping the loaded copy.
  installation_.Date(key_, 1000);
  ASSERT_EQ(ReadKebo(key_, "", KDT_SENSOR, 0, 0, KW_COUNT, &count, sizeof count), 1);
  zolk::fixtures::WriteTextFile(path_, "kebo v2_ERR {\n int n = 1;\n int m = ;\n}\n");
  installation_.Date(key_, 2000);
  testing::internal::CaptureStdout();
  // The parser's own message on standard output is captured only to keep the test output quiet.
  EXPECT_EQ(ReadKebo(key_, "", KDT_SENSOR, 0, 0, KW_COUNT, &count, sizeof count), -500);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ErrorText(-500), "KEBO: the file did not parse: syntax error at line 3 --> " + path_);

  zolk::fixtures::WriteTextFile(path_, "kebo v2_ERR {\n int n = 99999999999;\n}\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadKebo(key_, "", KDT_SENSOR, 0, 0, KW_COUNT, &count, sizeof count), -500);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ErrorText(-500),
            "KEBO: the file did not parse: number too large at line 2 --> " + path_);

  zolk::fixtures::KeboInstrumentDesc other;
  other.vinst = "OTHER";
  const DataKey other_key = installation_.Add(other);
  ASSERT_EQ(ReadKebo(other_key, "", KDT_SENSOR, 0, 0, KW_COUNT, &count, sizeof count), 1);
  // Once OTHER is current, the -500 text drops the parse detail and names OTHER's path instead.
  EXPECT_EQ(ErrorText(-500), "KEBO: the file did not parse --> " + installation_.PathOf(other_key));
}

TEST_F(KeboErrorsTest, PercentSTakesTheSystemsErrorText) {
  // errno is set just before the call, because "%s" is filled with the system's text for the errno
  // value at that moment.
  errno = ENOENT;
  EXPECT_EQ(ErrorText(-501), std::string("KEBO: open ") + std::strerror(ENOENT) + ". --> " + path_);
  errno = ENOMEM;
  EXPECT_EQ(ErrorText(-539),
            std::string("KEBO: Hash Table malloc ") + std::strerror(ENOMEM) + ". --> " + path_);
}

TEST_F(KeboErrorsTest, StaysInsideTheCallersBuffer) {
  char buffer[16];
  // Filling the buffer with '#' beforehand exposes any byte written beyond the size passed in.
  std::memset(buffer, '#', sizeof buffer);
  // A size of 10 yields 9 characters plus the terminator, so buffer[10] keeps its '#'.
  EXPECT_EQ(kebo_error_str(-588, buffer, 10), buffer);
  EXPECT_STREQ(buffer, "KEBO: Can");
  EXPECT_EQ(buffer[10], '#');
  // A size of 0 writes nothing, so buffer[0] still holds the 'K' from the previous call.
  EXPECT_EQ(kebo_error_str(-588, buffer, 0), buffer);
  EXPECT_EQ(buffer[0], 'K');
}

}  // namespace
