// The output base name of a product and the overwrite question.
#include "engine/product_name.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "engine/engine_report.h"
#include "engine/job.h"
#include "engine/row_texts.h"
#include "engine/tab_data.h"
#include "zolk_reader/zolk.h"

namespace {

// Characters of the virtual instrument name kept at the front of the base name.
const size_t kVirtualNameLength = 8;

}  // namespace

void Z2P_format_filename(ZOLKtoPDSdata *job, std::string *base, int) {
  const std::string virtualName = job->getZolkData()->items[ZS_VIRTUAL_INSTRUMENT].text;
  const ZolkTimeStruct *time = job->getTimeData();
  // Start seconds of the day become hour and minute: 45296 gives 12 (45296 / 3600) and 34 (2096 /
  // 60), so "1234".
  const long seconds = time->items[ZT_START_TIME].value;
  char start[64];
  std::snprintf(start, sizeof start, "%04d%03d%02ld%02ld", static_cast<int16_t>(time->startYear),
                static_cast<int16_t>(time->startDay), seconds / 3600, seconds % 3600 / 60);
  std::string shortName;
  bool plainSamples = true;
  // Without a main source or rows the short name stays empty and the "S" is kept.
  if (const EX_INFO *main = Z2P_main_source(job)) {
    if (tab_data_rows(main) > 0) shortName = main->tab_data_list[0].short_name;
    plainSamples = main->smp_id != 2;
  }
  char version[16];
  // File version 7 gives "S07", or "07" when smp_id is 2.
  std::snprintf(version, sizeof version, "%s%02d", plainSamples ? "S" : "",
                job->getFileAttData()->getFileVersion());
  *base = virtualName.substr(0, kVirtualNameLength) + start +
          shortName.substr(0, TAB_SHORT_NAME_LENGTH) + version;
}

void Z2P_PDS_upper_case_string(char *text, int length) {
  // Stops at the terminator, so length may exceed the text.
  for (int i = 0; i < length && text[i] != '\0'; ++i)
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
}

int Z2P_overwrite_file(ZOLKtoPDSdata *, const char *path) {
  return CurrentEngineReport().AskYesNo(std::string("Overwrite the file ") + path + "? ") ? 1 : 0;
}

std::string Z2P_label_path(std::string table) {
  // Only the last, upper-case ".CSV" is replaced: "A.CSV.CSV" becomes "A.CSV.LBL", while "a.csv"
  // becomes "a.csv.LBL".
  const size_t at = table.rfind(".CSV");
  if (at == std::string::npos) return table + ".LBL";
  return table.replace(at, 4, ".LBL");
}

std::string Z2P_clean_base_name(std::string base) {
  // i + 1 < size leaves the last character as it is; an empty base runs no loop.
  for (size_t i = 0; i + 1 < base.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(base[i]))) base[i] = '_';
  Z2P_PDS_upper_case_string(&base[0], static_cast<int>(base.size()));
  return base;
}

int Z2P_create_PDS_format_file(ZOLKtoPDSdata *job, int flag) {
  Z2P_ZOLK_data_parameters_for_PDS_format(job);
  std::string parts;
  Z2P_format_filename(job, &parts, flag);
  const std::string base = Z2P_clean_base_name(parts);
  job->setFormatFileName(base.c_str());
  const std::string table = base + ".CSV";
  // A table not yet there answers 1 without asking.
  const int answer = access(table.c_str(), F_OK) != 0 ? 1 : Z2P_overwrite_file(job, table.c_str());
  // Only a yes answer sets the remove-file flag.
  job->setRemoveFileFlag(answer == 1);
  return answer;
}
