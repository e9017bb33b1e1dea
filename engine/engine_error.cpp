// The message of an engine error: the owner of a code by its range, the engine's text table,
// and the message built from the job file's base name.
#include "engine/engine_error.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "catalogue/db/db.h"
#include "desc/kebo/kebo_codes.h"
#include "desc/mube/mube_codes.h"
#include "desc/mube/mube_errors.h"
#include "zolk_reader/zolk.h"

namespace {

// Longest owner's text taken into a message, with its terminator: room for a file path of the
// longest kind the description readers name, and the words around it.
const size_t kOwnerTextSize = 4400;

// One code and its text; a code appears at most once in a table, since lookup takes the first
// match.
struct EngineText {
  int code;
  const char *text;
};

// Reached only for codes outside the catalogue, reader, KEBO and MUBE ranges: the engine's -462 to
// -489 lie between the reader's -461 and the KEBO's -500, so none is taken by another owner.
const EngineText kEngineTexts[] = {
    {Z2P_NO_DATA_ITEMS, "create_PDS_data(): No data items to process."},
    {Z2P_UNKNOWN_HIERARCHY, "Z2P_check_zolk_file_status(): Unknown data source hierarchy."},
    {Z2P_PROMOTE_LIST_FAILED, "Z2P_check_zolk_data_online(): Error creating promote_t structure."},
    {Z2P_PROMOTION_FAILED,
     "Z2P_check_zolk_file_status(): Error encountered in the promotion of data."},
    {Z2P_UNKNOWN_PITCH_HIERARCHY,
     "Z2P_zolk_pa_src(): Unknown data source hierarchy for pitch angles."},
    {Z2P_QVT_FLAG_UNREADABLE, "create_PDS_data(): Error returned from KEBO for SOURCE flag."},
    {Z2P_NO_ROW_MEMORY, "Z2P_alloc_zolk_data_item(): No memory for tab_data structure."},
    {Z2P_NO_ROW_EXPANSION,
     "Z2P_alloc_zolk_data_item(): No memory for expansion of tab_data structure(s)."},
    {Z2P_NOT_POSITIONED, "Z2P_position_zolk_data(): Data set could not be positioned."},
    {Z2P_NO_UNIT_MEMORY, "Z2P_get_data_type_unit(): Error allocating space for unit numbers."},
    {Z2P_NO_MODE_COMPANION,
     "Z2P_allocate_data_zolk(): The ex structure being requested has never been allocated."},
    {Z2P_NO_VALUE_MEMORY, "Z2P_last_sweep_values(): No memory for last plotted data value(s)."},
    {Z2P_REALTIME_REQUEST, "Z2P_acquire_zolk_data (): realtime processing not supported."},
    {Z2P_TABLE_OPEN_FAILED,
     "Z2P_create_PDS_format_ZOLK_data_file (): Error opening PDS compliant CSV format file."},
    {Z2P_QVT_TABLE_OPEN_FAILED,
     "Z2P_create_PDF_format_QVT_data_file (): Error opening PDS compliant CSV format file."},
    {Z2P_LABEL_OPEN_FAILED,
     "Z2P_create_PDS_label_file (): Error opening PDS compliant LBL format file."},
    {Z2P_QVT_PRODUCT,
     "create_PDS_data(): QVT data products cannot be processed in PDS file format."},
    {Z2P_QVT_RATE_WARNING,
     "Z2P_set_qvt_vector_accum_rate(): Delta-t cannot be specified for non-scalar QVT data.  "
     "QVT software will determine the rate."},
    {Z2P_QVT_MIXTURE, "create_PDS_data(): Mixture of QVT and ZOLK data not allowed."},
    {Z2P_QVT_PROMOTION_FAILED,
     "Z2P_check_qvt_file_status(): Error encountered in the promotion of ZOLK data."},
    {Z2P_PITCH_PROMOTION_FAILED,
     "Z2P_promote_zolk_pa_data(): Error encountered in the promotion of pitch angle data "
     "source. Turn off the pitch angle data selection in order to process the primary data "
     "selected."},
    {Z2P_DIFFERENT_QVT_FILES,
     "Z2P_check_same_qvt_file(): Data products from different QVT files cannot be processed "
     "together."},
    {Z2P_NO_QVT_ROW_MEMORY, "Z2P_alloc_qvt_data_item(): No memory for tab_data structure."},
    {Z2P_NO_QVT_ROW_EXPANSION,
     "Z2P_alloc_qvt_data_item(): No memory for expansion of tab_data structure(s)."},
    {Z2P_NO_QVT_VALUE_MEMORY,
     "Z2P_qvt_last_sample_values(): No memory for last plotted data value(s)."},
    {Z2P_NO_CONVERSION_MEMORY,
     "Z2P_set_units_structure (): No memory for table application flags and operators."},
    {Z2P_NO_SCAN_MEMORY, "Z2P_same_scan (): No memory for tbl_off values for all sensors."},
    {Z2P_NO_LAYOUT_FILE,
     "Z2P_pback_zolk_data_pointers (): The number of data samples has changed and a new layout "
     "file could not be created."},
    {Z2P_NOTHING_CATALOGUED, "Database code : No data found in database."},
};

// The texts of the product files that were opened but could not be written; the cause follows.
const EngineText kWriteFailureTexts[] = {
    {Z2P_TABLE_OPEN_FAILED,
     "Z2P_create_PDS_format_ZOLK_data_file (): Error writing PDS compliant CSV format file"},
    {Z2P_LABEL_OPEN_FAILED,
     "Z2P_create_PDS_label_file (): Error writing PDS compliant LBL format file"},
};

// Linear search by code over a fixed table; nullptr when no entry matches, as for -490, which has
// no text.
template <size_t N>
const char *TextOf(const EngineText (&texts)[N], int16_t code) {
  for (const EngineText &entry : texts)
    if (entry.code == code) return entry.text;
  return nullptr;
}

const char *EngineTextOf(int16_t code) { return TextOf(kEngineTexts, code); }

// The catalogue's range, and its -1170 (no path item for the source, or none that fits), which
// has no text of its own: the cause the catalogue recorded says what to mend, where the bare
// code would say nothing.
bool IsCatalogueCode(int code) { return (code >= -1020 && code <= -1000) || code == DB_NO_PATH; }
// Inclusive ranges: -461 belongs to the reader, -462 falls through to the engine, -500 belongs to
// KEBO.
bool IsReaderCode(int code) { return code >= -461 && code <= -1; }
bool IsKeboCode(int code) { return code >= -612 && code <= -500; }

// The catalogue's text of a catalogue code, whole: it names the file that failed.
std::string CatalogueText(int code) { return std::string("DB_ERROR: ") + db_msgs(code) + "."; }

}  // namespace

ZOLKtoPDSerror::ZOLKtoPDSerror(int16_t code, const char *jobPath) : errorCode_(code) {
  retrieveErrorStr(jobPath);
}

int ZOLKtoPDSerror::get_error_str(int16_t code, char *text, size_t size) {
  // The catalogue's text goes whole through snprintf, cut to size - 1 characters; size 0 writes
  // nothing.
  if (IsCatalogueCode(code)) {
    if (size > 0) std::snprintf(text, size, "%s", CatalogueText(code).c_str());
  } else if (IsReaderCode(code)) {
    zolk_error_message_str(code, text, size);
  } else if (IsKeboCode(code)) {
    kebo_error_str(code, text, size);
  } else if (code == MUBE_NOT_PARSED) {
    mube_error_str(code, text, size);
  } else {
    // Engine codes and unknown codes leave text untouched and answer 0, so the caller falls back
    // to the engine's table.
    return 0;
  }
  return 1;
}

std::unique_ptr<ZOLKtoPDSerror> ZOLKtoPDSerror::WriteFailure(int16_t code, const char *jobPath,
                                                             int error) {
  // The constructor first builds the usual message and status; only the two codes in
  // kWriteFailureTexts have it replaced, any other code keeps it.
  auto failure = std::make_unique<ZOLKtoPDSerror>(code, jobPath);
  if (const char *text = TextOf(kWriteFailureTexts, code)) {
    // An errno of 0 adds no cause, so the text just ends with "."; ENOSPC adds ": No space left on
    // device".
    const std::string cause = error != 0 ? std::string(": ") + std::strerror(error) : "";
    failure->SetMessage(jobPath, text + cause + ".");
  }
  return failure;
}

std::unique_ptr<ZOLKtoPDSerror> ZOLKtoPDSerror::WithText(int16_t code, const char *jobPath,
                                                         const std::string &text) {
  auto error = std::make_unique<ZOLKtoPDSerror>(code, jobPath);
  // The status still comes from the code in the constructor, so -479 with a custom text remains a
  // warning.
  error->SetMessage(jobPath, text);
  return error;
}

void ZOLKtoPDSerror::SetMessage(const char *jobPath, const std::string &text) {
  const char *path = jobPath ? jobPath : "";
  // "dir/run.job" gives "run.job"; a path without '/' is used whole, and a null path makes the
  // message start with the two blanks.
  const char *slash = std::strrchr(path, '/');
  errorString_ = std::string(slash ? slash + 1 : path) + "  " + text + "\n\n";
}

void ZOLKtoPDSerror::retrieveErrorStr(const char *jobPath) {
  // Fatal by default; only the engine branch below can lower it.
  errorStatus_ = 1;
  std::string text;
  char ownerText[kOwnerTextSize];
  // Handled here rather than through get_error_str so the catalogue's text, which names the
  // failing file, is not cut to the buffer size.
  if (IsCatalogueCode(errorCode_)) {
    text = CatalogueText(errorCode_);
  } else if (get_error_str(errorCode_, ownerText, sizeof ownerText)) {
    text = ownerText;
  } else if (const char *engineText = EngineTextOf(errorCode_)) {
    text = engineText;
    // -479 has no owner range, so it always reaches this branch and is the one code that makes a
    // warning.
    if (errorCode_ == Z2P_QVT_RATE_WARNING) errorStatus_ = 0;
  } else {
    // For example, -490 has no entry in any table and reads "Error code -490 not found.".
    text = "Error code " + std::to_string(errorCode_) + " not found.";
  }
  SetMessage(jobPath, text);
}
