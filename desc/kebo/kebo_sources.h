// What the KEBO file cache needs from the rest of the installation: the data catalogue's
// names and configuration paths of a data key, the user's home directory, and promotion of
// an off-line KEBO file. One table of functions, so tests can stand in for the installation.
#pragma once

#include "catalogue/db/data_key.h"

// Capacity of each level-name buffer handed to key_to_strings.
constexpr int kKeboLevelNameSize = DB_NAME_SIZE;

struct KeboSources {
  // The virtual instrument's name of key (dbVirtualName); never null.
  const char *(*virtual_name)(DataKey key);
  // The five level names of key into buffers of kKeboLevelNameSize bytes (dbKeyToStrings);
  // 1, or 0 when the key names no source.
  int (*key_to_strings)(DataKey key, char *project, char *mission, char *experiment,
                        char *instrument, char *vinst);
  // The configured path item of key's hierarchy node (dbCfgPath), or null when none.
  const char *(*cfg_path)(DataKey key, const char *item);
  // The user's home directory (GetHomeDirectory), or null when there is none.
  const char *(*home_directory)();
  // Fetches key's KEBO file onto the disk (pro_PromoteKEBO); non-zero when fetched.
  int (*promote_kebo)(DataKey key);
};

// The functions the cache calls now.
const KeboSources &CurrentKeboSources();

// Makes the cache call sources (kept by pointer) instead; null restores the installation's.
// For tests.
void SetKeboSources(const KeboSources *sources);
