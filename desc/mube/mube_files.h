// The list of open MUBE descriptions: one record per description opened by the process, kept
// until CloseMUBE, and the current one.
#pragma once

#include <string>

#include "catalogue/db/data_key.h"
#include "desc/desc_store.h"
#include "desc/mube/mube_binary.h"

enum { MUBE_FORMAT_BINARY = 0, MUBE_FORMAT_TEXT = 1 };

// One open description.
struct MubeFile {
  DataKey key = 0;   // 0 for a description opened by path
  std::string path;  // the catalogue's description file, or the path opened
  int begin_year = 0, begin_day = 0, begin_msec = 0;
  int end_year = 0, end_day = 0, end_msec = 0;
  DescStore *store = nullptr;      // text format
  OldMubeStruct *image = nullptr;  // binary format
  int format = MUBE_FORMAT_BINARY;
  unsigned long selected = 0;  // order in which it was last made current
};

// Appends an empty record and makes it current; answers it.
MubeFile *AddMUBE();

// Number of open descriptions, the record at position (null outside), and the position of
// the current one (-1 when none).
int MubeOpenCount();
const MubeFile *MubeOpenFile(int position);
int MubeCurrentPosition();

// Forgets the catalogue's answers kept for ranges that no open description covers by its own
// span (the descriptions stay open), so that the next such request asks the catalogue again.
// Called when a conversion starts: the catalogue may have changed since the answers were kept.
void MubeForgetCatalogueAnswers();

// Whether the catalogue names the current description, that of key, for the instant year, day,
// sec, nsec as well (asking it once): false when it names another file or none, or fails.
bool MubeCatalogueNamesCurrentAt(DataKey key, short year, short day, int sec, int nsec);

// Number of times the process has asked the catalogue for a description, for benchmarks and
// tests that check how often the selection needs it.
unsigned long MubeCatalogueQuestions();
