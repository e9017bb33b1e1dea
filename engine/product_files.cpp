// The product files of a conversion kept in PDS_Data: creating and closing the table and the
// label, and deleting exactly the files the conversion created when it fails.
#include <cstdio>

#include "engine/pds_data.h"

namespace {

// The stdio buffer of the table: its rows reach the file in blocks of this size rather than in
// one or two writes a pass. A process has one table open at a time (the previous one is closed
// before the next one takes the buffer), and the buffer lives as long as the process.
char tableBuffer[1 << 18];

}  // namespace

FILE *PDS_Data::CreateProductFile(ProductFile which, const std::string &path) {
  FILE *file = std::fopen(path.c_str(), "w");
  if (!file) return nullptr;
  CloseProductFile(which);
  if (which == PRODUCT_TABLE) std::setvbuf(file, tableBuffer, _IOFBF, sizeof tableBuffer);
  HandleOf(which) = file;
  CreatedPathOf(which) = path;
  return file;
}

bool PDS_Data::CloseProductFile(ProductFile which) {
  FILE *&handle = HandleOf(which);
  if (!handle) return true;
  const bool closed = std::fclose(handle) == 0;
  handle = nullptr;
  return closed;
}

void PDS_Data::KeepProductFiles() {
  createdTablePath_.clear();
  createdLabelPath_.clear();
}

void PDS_Data::RemoveCreatedProductFiles() {
  for (ProductFile which : {PRODUCT_TABLE, PRODUCT_LABEL}) {
    CloseProductFile(which);
    std::string &path = CreatedPathOf(which);
    if (!path.empty()) std::remove(path.c_str());
    path.clear();
  }
}
