// The default DESCRIPTION and NOTE texts of a job from its data key.
#include "engine/label_defaults.h"

#include <string>

#include "catalogue/db/db.h"
#include "engine/job.h"

namespace {

// "for the virtual instrument <name>" or, when the catalogue does not know the key, "for the
// ZOLK data_key = <key>".
std::string SourceWords(DataKey key) {
  char project[DB_NAME_SIZE], mission[DB_NAME_SIZE], experiment[DB_NAME_SIZE],
      instrument[DB_NAME_SIZE], virtualInstrument[DB_NAME_SIZE];
  if (dbKeyToStrings(key, project, mission, experiment, instrument, virtualInstrument) == 1)
    return std::string("for the virtual instrument ") + virtualInstrument;
  return "for the ZOLK data_key = " + std::to_string(key);
}

}  // namespace

void Z2P_update_PDS_description(ZOLKtoPDSdata *job, DataKey key) {
  const std::string text = "This file contains data acquired " + SourceWords(key) +
                           "\nbetween $START_TIME and $STOP_TIME.\n";
  job->getFileAttData()->setDescription(text.c_str());
}

void Z2P_update_PDS_note(ZOLKtoPDSdata *job, DataKey key) {
  const std::string text = "$FILE_NAME contains data acquired " + SourceWords(key) +
                           ".\nThe file covers the time period $START_TIME to\n"
                           "$STOP_TIME (orbit(s) $ORB_NO).\n";
  job->getFileAttData()->setNote(text.c_str());
}
