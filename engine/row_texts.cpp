// Unit numbers, names, units and short names of the rows.
#include "engine/row_texts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desc/kebo/kebo_lists.h"
#include "desc/mube/mube.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/kebo_answers.h"
#include "engine/tab_data.h"
#include "zolk_reader/zolk.h"

namespace {

// Default data-name prefixes by row kind (KeboDataType).
const char *PrefixOf(int kind) {
  switch (kind) {
    case ROW_SENSOR:
      return "SENSOR";
    case ROW_SCAN:
      return "SCAN";
    case ROW_CALIBRATION:
      return "CAL_DATA";
    case ROW_MODE_DATA:
      return "MODE";
    case KDT_DATA_QUAL:
      return "DQUAL";
    case ROW_PITCH_ANGLE:
      return "PITCH_ANGLE";
    case ROW_START_AZ:
      return "START_AZIMUTHAL";
    case ROW_STOP_AZ:
      return "STOP_AZIMUTHAL";
    // Unknown kinds get an empty prefix.
    default:
      return "";
  }
}

// Copies at most size - 1 characters of text into field (terminated); a double quote becomes
// "'", CR and LF a blank.
void SetField(char *field, size_t size, const std::string &text) {
  // Fields are fixed arrays, so size is at least 1. Text "A\"B\n" in a 4-byte field becomes "A'B".
  const size_t length = std::min(text.size(), size - 1);
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    field[i] = c == '"' ? '\'' : (c == '\r' || c == '\n') ? ' ' : c;
  }
  field[length] = '\0';
}

// A MUBE name with trailing blanks removed, a single blank when nothing is left.
std::string TrimmedName(const char *name) {
  std::string text = name ? name : "";
  // An all-blank name has no non-blank character: npos + 1 wraps to 0, the whole text is erased,
  // and the result is " ". "TEMP   " becomes "TEMP".
  text.erase(text.find_last_not_of(' ') + 1);
  return text.empty() ? " " : text;
}

// "<prefix><row>".
std::string DefaultName(const char *prefix, const Dsrc_Data *item) {
  // Item row 3 with prefix "SENSOR" gives "SENSOR3".
  return prefix + std::to_string(item->getRow());
}

// The name of a row of the main source.
std::string RowName(ZOLKtoPDSdata *job, const tab_data &row, int kind, int record, int32_t unit) {
  const ZolkSource *source = job->getZolkData();
  const char *extension = source->extension.c_str();
  std::string name;
  switch (kind) {
    case ROW_CALIBRATION: {
      const char *names[1] = {nullptr};
      // A read answering 1 is the one name at the row's MUBE number. Otherwise the default uses
      // the item's row and that MUBE number, for example "CAL_DATA2_SET_1".
      if (read_zox(source->key, extension, static_cast<short>(job->getVersion()), names,
                   MUBE_CAL_NAMES, row.mube_number, 0, 1) == 1)
        return TrimmedName(names[0]);
      return "CAL_DATA" + std::to_string(row.dsrc->getRow()) + "_SET_" +
             std::to_string(row.mube_number);
    }
    case ROW_SENSOR:
    case ROW_PITCH_ANGLE:
    case ROW_START_AZ:
    case ROW_STOP_AZ:
      // SENSOR and the three angle kinds all read NAME from the item's KEBO sensor record, with
      // the row kind as the KEBO data type.
      if (Z2P_kebo_text(source->key, extension, kind, row.dsrc->getAttData()->getKeboSensor(),
                        KEBO_ANY_RECORD, KW_NAME, &name) == KEBO_OK)
        return name;
      return DefaultName(PrefixOf(kind), row.dsrc);
    case ROW_SCAN:
      if (Z2P_kebo_text(source->key, extension, KDT_SWEEP, record, unit, KW_UNIT_LONG_DESC,
                        &name) == KEBO_OK)
        return name;
      return DefaultName("SCAN", row.dsrc);
    default:
      // Other kinds, such as the data quality, are named by their prefix alone, for example
      // "DQUAL".
      return PrefixOf(kind);
  }
}

// The name of a MODE DATA row.
std::string ModeName(ZOLKtoPDSdata *job, const tab_data &row) {
  const ZolkSource *source = job->getZolkData();
  const char *name = nullptr;
  if (read_zox(source->key, source->extension.c_str(), static_cast<short>(job->getVersion()), &name,
               MUBE_STATUS_NAME, row.mube_number, 0, 1) == 1)
    return TrimmedName(name);
  return DefaultName("MODE", row.dsrc);
}

// The unit and short name of a row from its unit's KEBO record; the name from nameOf.
template <typename NameOf>
void FillTexts(ZOLKtoPDSdata *job, tab_data *row, int record, bool firstRow, NameOf nameOf) {
  const ZolkSource *source = job->getZolkData();
  const char *extension = source->extension.c_str();
  // Rows store their kind negated, so the absolute value gives it back.
  const int kind = row->data_type < 0 ? -row->data_type : row->data_type;
  int32_t unit = 0;
  Z2P_get_data_type_unit(job, &unit, kind, row->number, row->dsrc);
  std::string text;
  // Unit and short name are only overwritten when KEBO answers; otherwise the fields keep their
  // earlier contents.
  if (Z2P_kebo_text(source->key, extension, kind, record, unit, KW_UNIT_LABEL, &text) == KEBO_OK)
    SetField(row->unit, sizeof row->unit, text);
  if (Z2P_kebo_text(source->key, extension, kind, record, unit, KW_UNIT_SHORT_DESC, &text) ==
      KEBO_OK) {
    SetField(row->short_name, sizeof row->short_name, text);
    const size_t length = std::strlen(row->short_name);
    // Only in the first row, and never at its last character: "A-B." becomes "A_B.".
    for (size_t i = 0; firstRow && i + 1 < length; ++i)
      if (!std::isalnum(static_cast<unsigned char>(row->short_name[i]))) row->short_name[i] = '_';
  }
  // The name is always set, because nameOf falls back to a default.
  SetField(row->name, sizeof row->name, nameOf(kind, record, unit));
}

}  // namespace

void Z2P_get_data_type_unit(ZOLKtoPDSdata *job, int32_t *unit, int kind, int number,
                            Dsrc_Data *item) {
  const Att_Data *att = item->getAttData();
  // SENSOR and SCAN units come from the item itself, without a KEBO query.
  if (kind == ROW_SENSOR) {
    *unit = att->getDataVal2();
    return;
  }
  if (kind == ROW_SCAN) {
    *unit = att->getScanVal2();
    return;
  }
  const int record =
      kind == ROW_CALIBRATION || kind == ROW_MODE_DATA ? number : att->getKeboSensor();
  const ZolkSource *source = job->getZolkData();
  int status = 0, count = 0;
  int *units =
      max_data_units(source->key, source->extension.c_str(), kind, record, &status, &count);
  // A null list with status 0 is taken as memory running out; otherwise the status itself is
  // reported.
  if (!units) job->processErrorCode(status == 0 ? Z2P_NO_UNIT_MEMORY : status, 1);
  // The first unit is read before the list is freed. An empty list then reports
  // KEBO_ERR_NUMBER_OF_UNITS.
  const int first = count > 0 ? units[0] : 0;
  std::free(units);
  if (count <= 0) job->processErrorCode(KEBO_ERR_NUMBER_OF_UNITS, 1);
  *unit = first;
}

void Z2P_ZOLK_data_parameters_for_PDS_format(ZOLKtoPDSdata *job) {
  EX_INFO *main = Z2P_main_source(job);
  const int32_t rows = main ? tab_data_rows(main) : 0;
  for (int32_t i = 0; i < rows; ++i) {
    tab_data *row = &main->tab_data_list[i];
    const int kind = row->data_type < 0 ? -row->data_type : row->data_type;
    // SCAN and the angle rows use the item's KEBO sensor as their record; only CALIBRATION rows
    // use their set number.
    const int record =
        kind == ROW_CALIBRATION ? row->number : row->dsrc->getAttData()->getKeboSensor();
    // Only row 0 gets its short name rewritten to letters, digits and underscores.
    FillTexts(job, row, record, i == 0,
              [&](int k, int r, int32_t u) { return RowName(job, *row, k, r, u); });
  }
  if (EX_INFO *companion = Z2P_mode_companion(job)) {
    const int32_t modeRows = tab_data_rows(companion);
    for (int32_t i = 0; i < modeRows; ++i) {
      tab_data *row = &companion->tab_data_list[i];
      // MODE DATA rows use their mode number as the record, and their name comes from MUBE alone.
      FillTexts(job, row, row->number, false,
                [&](int, int, int32_t) { return ModeName(job, *row); });
    }
  }
  // Z2P_mode_companion may change the current source, so the main source is made current again.
  Z2P_main_source(job);
}
