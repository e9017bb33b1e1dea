// Steps of the product that need no source: the label's line breaker, the base name of the
// naming example, the check of changed times, and the continued conversion's answer file and
// second run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "blocks/arg_info.h"
#include "blocks/zolk_time.h"
#include "engine/batch_setup.h"
#include "engine/continued_conversion.h"
#include "engine/job.h"
#include "engine/label_writer.h"
#include "engine/pds_data.h"
#include "engine/time_block.h"
#include "engine/product_name.h"
#include "engine/program_path.h"
#include "engine/tab_data.h"
#include "tools/fixtures/job_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "zolk_reader/zolk.h"

namespace {

using zolk::fixtures::ScopedEnv;
using zolk::fixtures::ScratchDir;
namespace fs = std::filesystem;

std::string Breakup(const std::string &text, int flag) {
  std::string label;
  Z2P_PDS_label_string_breakup(nullptr, &label, text.c_str(), static_cast<int>(text.size()), flag);
  return label;
}

// The lines of a label text without their CR LF (a leading CR LF gives an empty first line).
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
    lines.push_back(text.substr(begin, end - begin));
  lines.push_back(text.substr(begin));
  return lines;
}

TEST(LabelBreakup, AKeywordLineIsSplitBehindTheOpeningQuote) {
  const std::string value(60, 'H');
  EXPECT_EQ(Breakup("INSTRUMENT_HOST_NAME         = \"" + value + "\"\r\n", 0),
            "INSTRUMENT_HOST_NAME         = \"\r\n        " + value + "\"\r\n");
  // Before a parenthesis the split lies behind "= ".
  EXPECT_EQ(Breakup("KEYWORD = (" + std::string(75, 'A') + ")\r\n", 0),
            "KEYWORD = \r\n        (" + std::string(75, 'A') + ")\r\n");
}

TEST(LabelBreakup, ALongTextLineBreaksAtBlanksWithinSeventySevenCharacters) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  const std::string broken = Breakup("\r\n    " + words + "end\"", 1);
  const std::vector<std::string> lines = Lines(broken);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 77u) << lines[i];
    EXPECT_EQ(lines[i].compare(0, 4, "    "), 0) << lines[i];
  }
  EXPECT_EQ(lines.back().substr(lines.back().size() - 4), "end\"");
}

TEST(LabelBreakup, AWordLongerThanALineStandsAloneOnItsLine) {
  const std::string word(100, 'W');
  const std::vector<std::string> lines = Lines(Breakup("\r\n    short " + word + " tail", 1));
  const std::vector<std::string> expected = {"", "    short", "    " + word, "    tail"};
  EXPECT_EQ(lines, expected);
}

// Random texts of words, blanks and long words: the breaker ends, keeps every character of the
// text but the blanks it breaks at, and writes no line over 77 characters but a single word.
TEST(LabelBreakup, AnyTextEndsWithinTheLineLimit) {
  std::mt19937 random(77);
  for (int round = 0; round < 2000; ++round) {
    std::string text = "NOTE = \"";
    const int words = static_cast<int>(random() % 40);
    for (int w = 0; w < words; ++w) {
      text += std::string(random() % 3 == 0 ? random() % 100 : random() % 9, 'x');
      text += std::string(1 + random() % 2, ' ');
    }
    text += "\"\r\n";
    const std::string broken = Breakup(text, static_cast<int>(round % 2));
    for (const std::string &line : Lines(broken)) {
      const size_t first = line.find_first_not_of(' ');
      const bool oneWord = first == std::string::npos || line.find(' ', first) == std::string::npos;
      EXPECT_TRUE(line.size() <= 77 || oneWord) << line;
    }
  }
}

// The breaking rule written plainly, each rest copied afresh for its next line: the breaker
// must give the same bytes.
std::string PlainBreakup(std::string rest, int flag) {
  const std::string indent(flag == 0 ? 8 : 4, ' ');
  std::string label;
  if (flag == 0 && rest.find('=') != std::string::npos) {
    const size_t equals = rest.find('=');
    size_t split = equals + 2;
    if (split < rest.size() && rest[split] != '(') split = equals + 3;
    split = std::min(split, rest.size());
    label += rest.substr(0, split) + "\r\n";
    rest = indent + rest.substr(split);
  }
  while (rest.size() > 77) {
    const size_t words = rest.find_first_not_of(" \r\n");
    if (words == std::string::npos) break;
    size_t blank = rest.rfind(' ', 77);
    if (blank == std::string::npos || blank <= words) blank = rest.find(' ', words);
    if (blank == std::string::npos) break;
    label += rest.substr(0, blank) + "\r\n";
    rest = indent + rest.substr(blank + 1);
  }
  return label + rest;
}

// Random texts of every shape the label meets and some it should not: keyword lines with and
// without "=" and "(", blank runs, words longer than a line, CR and LF inside, long texts.
TEST(LabelBreakup, BreaksEveryTextAsThePlainRuleDoes) {
  std::mt19937 random(1077);
  const char *starts[] = {"", "KEYWORD = \"", "KEYWORD = (", "K =", "K=", "=", "\r\n    ", "  "};
  for (int round = 0; round < 3000; ++round) {
    std::string text = starts[random() % 8];
    const size_t length = round % 100 == 0 ? 8000 : random() % 400;
    while (text.size() < length) {
      switch (random() % 8) {
        case 0:
          text += std::string(1 + random() % 120, 'w');
          break;
        case 1:
          text += std::string(1 + random() % 90, ' ');
          break;
        case 2:
          text += random() % 2 ? "\r\n" : "\n";
          break;
        case 3:
          text += '=';
          break;
        default:
          text += std::string(1 + random() % 10, 'a') + ' ';
          break;
      }
    }
    if (random() % 2) text += "\"\r\n";
    const int flag = static_cast<int>(random() % 2);
    ASSERT_EQ(Breakup(text, flag), PlainBreakup(text, flag)) << "flag " << flag << ": " << text;
  }
}

// A job whose product starts 2004-123 10:20:30.000 and whose samples end 2004-123 11:00:00.500.
struct LabelTextJob {
  LabelTextJob() {
    PDS_Data *values = job.getFileAttData();
    values->setByear(2004);
    values->setBday(123);
    values->setBsec(37230);
    values->setBnano(0);
    samples.setEyear(2004);
    samples.setEday(123);
    samples.setEsec(39600);
    samples.setEnano(500000000);
    job.setFormatFileName("ABC20041231020E_FLUS01.CSV");
  }
  std::string Description(const std::string &text) {
    job.getFileAttData()->setDescription(text.c_str());
    std::string label;
    Z2P_PDS_label_description(&job, &label, &samples);
    return label;
  }
  ZOLKtoPDSdata job;
  Time_Block samples;
};

// The DESCRIPTION as the rule reads plainly: each non-empty line with its double quotes made
// "'" and its first placeholders replaced, after CR LF and 4 blanks, the last with the closing
// quote, broken when 78 characters or longer.
std::string PlainDescription(const std::string &text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text + "\n") {
    if (c != '\r' && c != '\n') {
      line += c == '"' ? '\'' : c;
    } else if (!line.empty()) {
      lines.push_back(line);
      line.clear();
    }
  }
  std::string label = "DESCRIPTION                  = \"";
  if (lines.empty()) label += "\"";
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const auto &[placeholder, value] :
         {std::pair<std::string, std::string>{"$START_TIME", "2004-123 10:20:30.000"},
          {"$STOP_TIME", "2004-123 11:00:00.500"}}) {
      const size_t at = lines[i].find(placeholder);
      if (at != std::string::npos) lines[i].replace(at, placeholder.size(), value);
    }
    const std::string piece = "\r\n    " + lines[i] + (i + 1 == lines.size() ? "\"" : "");
    label += piece.size() > 77 ? PlainBreakup(piece, 1) : piece;
  }
  return label + "\r\n";
}

TEST(LabelText, ADescriptionOfLongLinesIsBrokenLineByLine) {
  LabelTextJob job;
  EXPECT_EQ(job.Description("Fluxes of the \"low\" energy electrons and ions measured by the "
                            "sensor heads between $START_TIME and $STOP_TIME.\r\n\r\n"
                            "See $FILE_NAME.\rEnd"),
            "DESCRIPTION                  = \"\r\n"
            "    Fluxes of the 'low' energy electrons and ions measured by the sensor\r\n"
            "    heads between 2004-123 10:20:30.000 and 2004-123 11:00:00.500.\r\n"
            "    See $FILE_NAME.\r\n"
            "    End\"\r\n");
  EXPECT_EQ(job.Description("\r\n\n"), "DESCRIPTION                  = \"\"\r\n");

  // A long text of many lines, long and short, with quotes, placeholders and every line end.
  std::mt19937 random(4106);
  const char *pieces[] = {"word ", "\"quoted\" ", "$START_TIME ", "$STOP_TIME", "  ",
                          "\r\n",  "\n",          "\r",           "\r\n\r\n"};
  std::string text;
  while (text.size() < 256 * 1024) {
    const size_t piece = random() % std::size(pieces);
    text += random() % 50 == 0 ? std::string(90, 'L') : pieces[piece];
  }
  EXPECT_EQ(job.Description(text), PlainDescription(text));
}

// The naming example: virtual instrument ABC-12345X, start 2004 day 5 at 03:07:30, short name
// "e-flu" of the first row, file version 1; smp_id 0 puts "S" before the version, 2 does not.
TEST(ProductName, TheNamingExample) {
  init_zolk();
  ZOLKtoPDSdata job;
  ZolkSource *source = job.getZolkData();
  std::strcpy(source->items[ZS_VIRTUAL_INSTRUMENT].text, "ABC-12345X");
  source->key = 4711;
  ZolkTimeStruct *time = job.getTimeData();
  time->startYear = 2004;
  time->startDay = 5;
  time->items[ZT_START_TIME].value = 3 * 3600 + 7 * 60 + 30;
  int16_t version = 0;
  get_version_number(&version);
  job.setVersion(static_cast<uint16_t>(version));
  ASSERT_EQ(ir_locate_ex(source->key, "", version, 1), ZOLK_SUCCESS);
  EX_INFO *ex = ginfo.cur_ex;
  tab_data *row = tab_data_append(ex);
  ASSERT_NE(row, nullptr);
  std::strcpy(row->short_name, "e-flu");
  for (int smpId : {0, 2}) {
    ex->smp_id = static_cast<uint8_t>(smpId);
    std::string parts;
    Z2P_format_filename(&job, &parts, 1);
    EXPECT_EQ(parts, smpId == 0 ? "ABC-123420040050307e-fluS01" : "ABC-123420040050307e-flu01");
    EXPECT_EQ(Z2P_clean_base_name(parts),
              smpId == 0 ? "ABC_123420040050307E_FLUS01" : "ABC_123420040050307E_FLU01");
  }
  job.free_process_memory();
}

TEST(BatchTimes, TheStartMustLieBeforeTheStopOnceBothAreBroughtIntoTheirDays) {
  struct Case {
    int startDay, startSeconds, startNanoseconds, stopDay, stopSeconds, stopNanoseconds;
    bool error;
  } cases[] = {
      {5, 100, 0, 5, 200, 0, false},  {5, 200, 0, 5, 100, 0, true},
      {5, 100, 0, 5, 100, 0, true},   {5, 100, 5, 5, 100, 6, false},
      {5, 100, 7, 5, 100, 6, true},   {5, 86430, 0, 6, 0, 0, true},  // 24:00:30 of day 5
      {5, 86430, 0, 6, 60, 0, false}, {6, 0, 0, 5, 86399, 0, true},
  };
  for (const Case &c : cases) {
    ZolkTimePtr time(ZolkTimeCreate());
    time->startYear = time->stopYear = 2004;
    time->startDay = c.startDay;
    time->stopDay = c.stopDay;
    time->items[ZT_START_TIME].value = c.startSeconds;
    time->items[ZT_STOP_TIME].value = c.stopSeconds;
    UpdateZolkStartTimeNanosecond(time.get(), ZT_NANOSECONDS, c.startNanoseconds);
    UpdateZolkStopTimeNanosecond(time.get(), ZT_NANOSECONDS, c.stopNanoseconds);
    EXPECT_EQ(Z2P_check_new_times(time.get()), c.error) << c.startDay << " " << c.startSeconds;
  }
}

// -BTime and -ETime go into the job's time block: year, day, seconds, residual and text.
TEST(BatchTimes, OverridesSetTheTimeBlock) {
  ScratchDir dir;
  zolk::fixtures::JobFileDesc desc;
  desc.time = zolk::fixtures::JobTimeItems("2004100 00 00 00", 0, "2004200 00 00 00", 0);
  desc.source = zolk::fixtures::JobSourceItems({"P", "M", "E", "I", "V"});
  desc.items = {zolk::fixtures::JobSensorItem(0)};
  zolk::fixtures::WriteJobFile(dir / "job.Z2P", desc);
  ArgInfo args;
  args.fName = (dir / "job").string();
  args.bTimeText = "2004/123:10:20:30.25";
  args.bTime = {2004, 123, 37230, 250000000};
  args.eTimeText = "2004/124:24:00:30";
  args.eTime = {2004, 124, 86430, 0};
  ZOLKtoPDSdata job;
  testing::internal::CaptureStdout();
  Z2P_batch_setup(&args, &job);
  testing::internal::GetCapturedStdout();
  const ZolkTimeStruct *time = job.getTimeData();
  EXPECT_STREQ(time->items[ZT_START_TIME].text, "2004123 10 20 30");
  EXPECT_EQ(time->items[ZT_START_TIME].value, 37230);
  EXPECT_EQ(ZolkStartTimeNanosecond(time), 250000000);
  EXPECT_EQ(time->startDay, 123);
  EXPECT_STREQ(time->items[ZT_STOP_TIME].text, "2004124 24 00 30");
  EXPECT_EQ(time->items[ZT_STOP_TIME].value, 86430);
  EXPECT_EQ(time->stopDay, 124);
  EXPECT_STREQ(job.getFileName(), (dir / "job.Z2P").c_str());
  EXPECT_TRUE(fs::exists(dir / "job.Z2P"));
}

// The continued conversion in this process with a stand-in second run: the answer file is
// created afresh even where a link was planted under its name, holds the moved start, and the
// job keeps its own start and all-sensors flag.
class ContinuedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    job_.getTimeData()->startYear = 2004;
    job_.getTimeData()->startDay = 5;
    job_.getTimeData()->items[ZT_START_TIME].value = 3 * 3600 + 7 * 60 + 30;
    std::strcpy(job_.getTimeData()->items[ZT_START_TIME].text, "2004005 03 07 30");
    job_.setAllSensors(true);
  }
  std::string Answer(const std::string &name) {
    std::ifstream in(dir_ / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ScratchDir dir_;
  ScopedEnv temp_{"TEMP", dir_.path().c_str()};
  ZOLKtoPDSdata job_;
};

TEST_F(ContinuedRun, APlantedLinkIsNeverFollowed) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "keep me";
  const std::string name = "Z2P_" + std::to_string(getpid()) + ".ans";
  fs::create_symlink(victim, dir_ / name);
  programPath = "/bin/true";
  Z2P_continue_conversion(&job_, record_time{2004, 5, (3 * 3600 + 7 * 60 + 50) * 1000, 0});
  EXPECT_EQ(Answer("victim"), "keep me");
  const std::string answer = Answer("Z2P_" + std::to_string(getpid()) + "_1.ans");
  EXPECT_NE(answer.find("START_TIME 2004005 03 08 00 11280"), std::string::npos) << answer;
  EXPECT_NE(answer.find("ALL_SENSOR_FLAG 0"), std::string::npos) << answer;
  EXPECT_EQ(fs::status(dir_ / ("Z2P_" + std::to_string(getpid()) + "_1.ans")).permissions() &
                fs::perms::others_read,
            fs::perms::none);
  EXPECT_STREQ(job_.getTimeData()->items[ZT_START_TIME].text, "2004005 03 07 30");
  EXPECT_EQ(job_.getTimeData()->items[ZT_START_TIME].value, 3 * 3600 + 7 * 60 + 30);
  EXPECT_TRUE(job_.getAllSensors());
  EXPECT_FALSE(job_.getContinuedRunFailed());
}

TEST_F(ContinuedRun, ANewStartAtTheEndOfTheYearIsBroughtIntoTheNextYear) {
  job_.getTimeData()->startDay = 365;
  job_.getTimeData()->startYear = 2003;
  job_.getTimeData()->items[ZT_START_TIME].value = 23 * 3600 + 59 * 60;
  programPath = "/bin/true";
  Z2P_continue_conversion(&job_, record_time{2003, 365, (23 * 3600 + 59 * 60 + 30) * 1000, 0});
  const std::string answer = Answer("Z2P_" + std::to_string(getpid()) + ".ans");
  EXPECT_NE(answer.find("START_TIME 2004001 00 00 00 0"), std::string::npos) << answer;
}

TEST_F(ContinuedRun, AFailingSecondRunIsReportedAndMarked) {
  programPath = "/bin/false";
  testing::internal::CaptureStdout();
  Z2P_continue_conversion(&job_, record_time{2004, 5, (3 * 3600 + 9 * 60) * 1000, 0});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(job_.getContinuedRunFailed());
  EXPECT_NE(out.find("exit status 1"), std::string::npos) << out;
}

}  // namespace
