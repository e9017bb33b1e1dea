// What the description fuzz targets ask of a parsed file: every KEBO what code of every data
// type, and every text MUBE field with the windows the reader uses, each answered into a heap
// buffer of exactly the size its answer documents, so that a write past it is caught.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/db/data_key.h"
#include "desc/desc_store.h"

// Asks key's KEBO description (loaded by the cache) every what code for every data type.
void AskEveryKeboField(DataKey key);
// Asks key's KEBO description one sensor name.
void AskOneKeboField(DataKey key);

// Asks the text-format MUBE store every field code, with indexes and windows.
void AskEveryMubeField(DescStore *store);
