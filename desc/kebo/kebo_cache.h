// The process-wide cache of parsed KEBO files: five slots, each holding the keyed store of one
// data key's KEBO file, found in three places (the last one promoted when off line), reloaded
// when the file's modification time grows, freed at process exit. The KEBO queries read
// through ReloadKEBOandGetVirtual and Find_Name.
#pragma once

#include <cstdint>
#include <string>

#include "desc/desc_store.h"
#include "desc/desc_tree.h"
#include "desc/desc_value.h"
#include "desc/kebo/kebo_sources.h"

constexpr int kKeboSlots = 5;

// Failures of loading a key's KEBO file.
enum KeboLoadStatus {
  KEBO_LOAD_PARSE_FAILED = -500,  // the file does not parse (its text names the file and line)
  KEBO_LOAD_OPEN_FAILED = -501,   // the file was found but cannot be opened
  KEBO_LOAD_NOT_FOUND = -588,     // no KEBO file in any place, or the key names no source
};

// --- Loading -------------------------------------------------------------------------------

// Makes key's KEBO file loaded in a slot and its virtual instrument's name *vinst. Answers the
// slot index (0 to 4, valid until the next load), or a KeboLoadStatus; KeboCurrentPath() then
// names the file concerned. A key whose load failed is searched for afresh at its next call.
// Key 0 answers KEBO_LOAD_NOT_FOUND.
int ReloadKEBOandGetVirtual(DataKey key, std::string *vinst);

// 1 and current slot = key's slot; otherwise 0 and current slot = the first free slot, or,
// when all are taken, the one after the current slot (modulo 5).
int KeyIsLoaded(DataKey key);

// Parses the KEBO file at path into the current slot's store (which the caller has cleared)
// and marks it loaded. Answers 1; -1 after "ParseKebo: ERROR - opening KEBO <path>: <reason>"
// on standard error; -2 when the file does not parse (reported on standard output, and kept by
// DescLastParseFailure(KEBO); the slot stays empty and not loaded).
int ParseKebo(const char *path);

// 1 when the file is unchanged, 0 when its modification time grew past the one recorded for
// slot (recording it), -1 when its status cannot be read. The first check records the time.
int TimeCheck(const char *path, int slot);

// The path of key's KEBO file, tried in order: <home>/QVT/<vinst>.kebo.v2;
// <home>/QVT/<project>/<mission>/<experiment>/<instrument>/<virtual>.kebo.v2; and
// <KeboPath>/<vinst>.kebo.v2, promoted when off line. Null when none (with the messages
// "ERROR - can not use this data key!" (not when the look-up gave up the catalogue's lock) or
// "<path> : Is off-line, and can't be promoted." on standard output). The text is overwritten
// by the next call.
const char *FindKebo(DataKey key, const char *vinst);

// The KeboPath directory of key's hierarchy node, or null.
const char *FindKeboPath(DataKey key);

// 1 when the file at path exists; otherwise the result of promoting key's KEBO file.
int MkOnLine(DataKey key, const char *path);

// The KEBO file of the current slot (the file a failed load was looking for).
const char *KeboCurrentPath();

// Single-file mode: every later load reads this one file; the virtual instrument's name is
// the file name after the last "/" up to its first ".".
void SetKeboFile(const char *path);

// --- The store of a slot -------------------------------------------------------------------

// Flattens a tree level into slot's store (see WalkMUBETree).
void WalkKeboTree(int slot, const DescNode *node, const std::string &prefix);

// Appends the cells stored under exactly key in slot to *list (at most limit of them when limit
// is 0 or more); the list head, or null (list unchanged) when the key is absent or slot is no
// slot index.
DescValueNode *Find_Name(int slot, const char *key, DescValueNode **list, int64_t limit = -1);

// Appends a node holding value to *list (texts shared); answers it.
DescValueNode *AddKeboVal(DescValueNode **list, int kind, DescCell value);

// Frees the nodes of *list, never the texts; sets *list to null.
void FreeKeboVals(DescValueNode **list);

// Loads key's KEBO file and inserts an int cell under "v2_" + vinst + "." + name in its slot;
// 1, or the load's failure status.
int AddKeboKey(DataKey key, const char *name, int value);

// Empties slot's store and clears its loaded flag.
void ClearKeboSlot(int slot);

// Clears every loaded slot (run at process exit).
void KeboCleanup();

// Writes an empty line, "KEBO:" and one "key - value" line per cell of slot on standard output.
void DumpKebo(int slot);

// Frees every slot and returns the cache to its state at process start. For tests.
void KeboCacheReset();
