// Tests of the reader's status messages against the expected texts in status_texts.tsv
// (code, the file name the text inserts: none, header or data, and the text).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "desc/desc_store.h"
#include "tools/fixtures/scratch_dir.h"
#include "zolk_reader/zolk_internal.h"

namespace {

struct ExpectedText {
  std::string file;  // none, header or data
  std::string text;
};

// The file is looked for under ZOLK_SOURCE_DIR, or the current directory when that is unset. A
// file that is missing gives an empty map, which the 462-entry check then catches.
std::map<int, ExpectedText> read_expected_texts() {
  const char *root = std::getenv("ZOLK_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/tests/zolk_reader/status_texts.tsv");
  std::map<int, ExpectedText> texts;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab1 = line.find('\t');
    const size_t tab2 = line.find('\t', tab1 + 1);
    // Each line splits at its first two tabs into code, file column and text. std::stoi throws on
    // a code that is not a number. A repeated code keeps its last line.
    texts[std::stoi(line.substr(0, tab1))] = {line.substr(tab1 + 1, tab2 - tab1 - 1),
                                              line.substr(tab2 + 1)};
  }
  return texts;
}

std::string fallback(int code) {
  return "ERROR CODE " + std::to_string(code) + " NOT RECOGNIZED BY ZOLK READ ROUTINES.";
}

std::string message(int code, size_t size = 1024) {
  // The buffer is filled with 0x7f so that only what the call writes, up to its terminator, is
  // returned through c_str().
  std::string buffer(size, '\x7f');
  zolk_error_message_str(code, &buffer[0], size);
  return buffer.c_str();
}

class StatusText : public ::testing::Test {
 protected:
  void SetUp() override { init_zolk(); }
  void TearDown() override { free_experiment_info(); }

  // Makes a source current with the given file names.
  static void current_source(const std::string &header, const std::string &data) {
    // ir_locate_ex must return 1 so that ginfo.cur_ex points at a source whose names can be set.
    ASSERT_EQ(ir_locate_ex(1, "", 0, 1), 1);
    std::strncpy(ginfo.cur_ex->hdr_name, header.c_str(), ZOLK_PATH_LEN - 1);
    std::strncpy(ginfo.cur_ex->data_name, data.c_str(), ZOLK_PATH_LEN - 1);
  }
};

TEST_F(StatusText, EveryCodeGivesItsTextOrTheFallback) {
  const std::map<int, ExpectedText> texts = read_expected_texts();
  ASSERT_EQ(texts.size(), 462u);
  EXPECT_EQ(texts.begin()->first, -461);
  EXPECT_EQ(texts.rbegin()->first, 15);
  EXPECT_EQ(texts.count(0), 0u);

  current_source("/data/HDR2004001H", "/data/DAT2004001D");
  int with_names = 0;
  // The sweep reaches well past both ends of the table, so every code the table lacks, including
  // 0, must give the fallback text.
  for (int code = -600; code <= 100; ++code) {
    SCOPED_TRACE(code);
    const auto found = texts.find(code);
    if (found == texts.end()) {
      EXPECT_EQ(message(code), fallback(code));
      continue;
    }
    std::string expected = found->second.text;
    // A file column other than "none" means the text's first %s takes the header or data name set
    // above. Exactly 7 codes do this.
    if (found->second.file != "none") {
      ++with_names;
      const size_t at = expected.find("%s");
      ASSERT_NE(at, std::string::npos);
      expected.replace(at, 2,
                       found->second.file == "header" ? "/data/HDR2004001H" : "/data/DAT2004001D");
    }
    EXPECT_EQ(message(code), expected);
  }
  EXPECT_EQ(with_names, 7);
}

TEST_F(StatusText, TextsOfTheRoutines) {
  EXPECT_EQ(message(-229), "CONVERT_TO_UNITS: INVALID TABLE NUMBER.");
  EXPECT_EQ(message(-48), "READ_DREC: ATTEMPTED READ ON UNOPENED FILES.");
  EXPECT_EQ(message(-443),
            "CONVERT_TO_UNITS: COMBINATION FUNCTION ON ADVANCED BUFFERS SPECIFIES A 2 FOR THE "
            "FROM OR TO BUFFER VALUE.  A VALUE OF 2 IS RESERVED AND CANNOT BE USED.");
  for (int code : {0, 1, -462, 1200}) EXPECT_EQ(message(code), fallback(code));
}

// A text description that does not parse comes back through the reader unchanged: its message
// names the file and the line, as the conversion reports it.
TEST_F(StatusText, ADescriptionThatDidNotParseIsNamedWithItsLine) {
  zolk::fixtures::ScratchDir dir;
  const std::string path = (dir.path() / "ABC2004005V.v3").string();
  std::ofstream(path) << "mube M {\n int a = 1;\n int b = \n}\n";
  DescStore *store = nullptr;
  // The parser's console output is captured and dropped. The failed parse leaves the file and line
  // that message(-812) reports.
  testing::internal::CaptureStdout();
  ASSERT_EQ(ParseMUBE(&store, path.c_str()), DESC_MUBE_NOT_PARSED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(message(-812),
            "MUBE: the description " + path + " did not parse: syntax error at line 4.");
  // -812 - 65536 has the same low 16 bits as -812.
  EXPECT_EQ(message(-812 - 65536), message(-812));
  EXPECT_EQ(message(-811), fallback(-811));
}

TEST_F(StatusText, OnlyTheLowSixteenBitsCount) {
  // 0x5FF1B has low half 0xFF1B, which is -229 as a 16-bit value. 0x10000 has low half 0, and
  // 70000 has low half 4464, so both give the fallback text.
  EXPECT_EQ(message(static_cast<int>(0x50000u | 0xFF1Bu)), message(-229));  // low half -229
  EXPECT_EQ(message(-65536 + 15), message(15));
  EXPECT_EQ(message(0x10000), fallback(0));
  EXPECT_EQ(message(70000), fallback(70000 - 65536));
}

TEST_F(StatusText, FileNameOfTheCurrentSource) {
  current_source("/archive/2004/ABC2004005H", "/archive/2004/ABC2004005D");
  EXPECT_EQ(message(-120),
            "IR_PLAYBACK_DATA_FILES: ERROR OPENING THE HEADER FILE /archive/2004/ABC2004005H.");
  EXPECT_EQ(message(-11),
            "IR_REALTIME_DATA_FILES: ERROR OPENING THE DATA FILE /archive/2004/ABC2004005D.");
}

TEST_F(StatusText, NoCurrentSourceGivesAnEmptyFileName) {
  // After init_zolk no source is current, so the %s is replaced by nothing.
  ASSERT_EQ(ginfo.cur_ex, nullptr);
  EXPECT_EQ(message(-120), "IR_PLAYBACK_DATA_FILES: ERROR OPENING THE HEADER FILE .");
}

TEST_F(StatusText, LongPathIsCutAtTheBufferEnd) {
  // ZOLK_PATH_LEN - 1 characters, which fit in the name field with its terminator.
  const std::string path = "/" + std::string(ZOLK_PATH_LEN - 2, 'p');
  current_source("", path);
  const std::string full = "IR_PLAYBACK_DATA_FILES: ERROR OPENING THE DATA FILE " + path + ".";

  // The buffer is 16 bytes longer than the size passed. The text is cut to 1023 characters plus
  // the terminator, and the 16 bytes past the size stay untouched.
  std::string buffer(1024 + 16, '\x7f');
  zolk_error_message_str(-121, &buffer[0], 1024);
  EXPECT_EQ(std::strlen(buffer.c_str()), 1023u);
  EXPECT_EQ(std::string(buffer.c_str()), full.substr(0, 1023));
  EXPECT_EQ(buffer.substr(1024), std::string(16, '\x7f'));

  EXPECT_EQ(message(-121, 8192), full);
  // A size of 9 leaves room for 8 characters and the terminator.
  EXPECT_EQ(message(-229, 9), "CONVERT_");
  EXPECT_EQ(message(-462, 6), "ERROR");
}

TEST_F(StatusText, EmptyBufferIsLeftAlone) {
  char byte = 'x';
  // With a size of 0, nothing is written, not even a terminator.
  zolk_error_message_str(-229, &byte, 0);
  EXPECT_EQ(byte, 'x');
}

}  // namespace
