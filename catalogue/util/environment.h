// Variable look-up: the process environment first, then the installation file ormak.cfg;
// and paths and streams built from variables.
#pragma once
#include <cstdio>

// Most entries read from ormak.cfg; one more (ORMAK_CONFIG) may be added after reading.
enum { ORMAK_CFG_MAX_ENTRIES = 20 };

// The value of the environment variable name when set; else the value of the first ormak.cfg
// entry whose name equals name exactly; else null. Not to be freed.
char *GetEnv(const char *name);
// Reads ormak.cfg at path into the table once (does nothing when it holds entries). Lines read
// NAME="value"; the first 20 well-formed lines count. Malformed lines are reported on stderr
// and skipped. When the file does not define ORMAK_CONFIG, adds ORMAK_CONFIG = the value of
// ORMAK_HOME (through GetEnv) followed by "/config", when ORMAK_HOME has a value.
void InitORMAKCfg(const char *path);
// Frees every entry and empties the table (so the next InitORMAKCfg reads afresh).
void FreeORMAKCfg();
// Number of entries in the table.
int ORMAKCfgCount();

// A malloc'ed text: the value of var (GetEnv), '/' and name. When var has no value prints
// "%s not found in environment!\n" with var on stderr and returns null. The caller frees it.
char *EnvDirPrefix(const char *var, const char *name);
// A malloc'ed text: the value of var directly followed by name; a copy of name when var has no
// value. The caller frees it.
char *EnvPrefix(const char *var, const char *name);
// Treats the value of var as ':'-separated directories and opens directory/name with mode in
// list order; the first stream that opens, or null.
FILE *EnvFopen(const char *var, const char *name, const char *mode);
