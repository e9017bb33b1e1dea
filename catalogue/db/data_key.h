// Data keys: the 32-bit number that names one virtual instrument, its five level numbers,
// and the translation between keys, level numbers and the five hierarchy names.
#pragma once

#include <cstdint>

// Project in the top 9 bits, then mission 4, experiment 6, instrument 6, virtual instrument 7.
typedef uint32_t DataKey;

// The five level numbers of a key (1-based positions of the names in the hierarchy).
struct DataKeyFields {
  int16_t project;
  int16_t mission;
  int16_t experiment;
  int16_t instrument;
  int16_t virtualInstrument;
};

// Size of the callers' name buffers of KeysToStr and dbKeyToStrings: room for any level name
// the configuration can hold.
enum { DB_NAME_SIZE = 80 };

// Status of a name or level-number look-up that fails at one level.
enum {
  DB_BAD_PROJECT = -145,
  DB_BAD_MISSION = -146,
  DB_BAD_EXPERIMENT = -147,
  DB_BAD_INSTRUMENT = -148,
  DB_BAD_VIRTUAL = -149
};

// Largest level number each bit field holds.
enum {
  DB_MAX_PROJECT = 511,
  DB_MAX_MISSION = 15,
  DB_MAX_EXPERIMENT = 63,
  DB_MAX_INSTRUMENT = 63,
  DB_MAX_VIRTUAL = 127
};

// Splits key into its five level numbers.
void key_to_fields(DataKey key, DataKeyFields *out);

// Packs the five level numbers into *out and answers 1. A number that is negative or does not
// fit its bit field would alias another source: then *out is 0 and the answer is the code of
// the first such level (DB_BAD_PROJECT .. DB_BAD_VIRTUAL).
int fields_to_key(const DataKeyFields *in, DataKey *out);

// The key of five hierarchy names from the configuration hierarchy: 1 with the key in *out,
// or the code of the first level whose name is missing or whose number does not fit its bit
// field (*out is then left unchanged).
int Vexor_get_data_key(const char *project, const char *mission, const char *experiment,
                       const char *instrument, const char *virtualInstrument, DataKey *out);

// The five level numbers of five names: 0 on success, else the failing level's code (as
// Vexor_get_data_key).
int StrToKey(const char *project, const char *mission, const char *experiment,
             const char *instrument, const char *virtualInstrument, DataKeyFields *out);

// The five names of five level numbers, each copied into the caller's buffer (at least
// DB_NAME_SIZE bytes; longer names are cut) as soon as its level is found: 1, or the code of
// the first level that the hierarchy lacks (the buffers of the levels above hold their names).
int KeysToStr(const DataKeyFields *in, char *project, char *mission, char *experiment,
              char *instrument, char *virtualInstrument);

// Writes the text of a code from DB_BAD_PROJECT to DB_BAD_VIRTUAL ("server: Invalid
// project!" ...) into buffer (at least 64 bytes); an empty text for any other code.
void server_error_string(int code, char *buffer);
