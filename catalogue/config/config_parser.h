// Name/value configuration files: open_config reads a file of "name value" lines into a
// symbol table; parse_config fills a caller's table of typed descriptors from it, optionally
// with a prefix in front of every name. Diagnostics go to stderr.
#pragma once

// Number of buckets of a symbol table (a name goes to the bucket of its first character).
enum { CONFIG_BUCKETS = 128 };

struct ConfigSymbol {
  short used;  // set when a look-up has returned this symbol
  char *name;
  char *value;
};

struct ConfigBucket {
  int capacity;
  int count;
  ConfigSymbol *symbols;  // in file order
};

struct ConfigSymbolTable {
  ConfigBucket buckets[CONFIG_BUCKETS];
};

// Type codes of a descriptor, with what its destination receives.
enum ConfigType {
  CFG_CHAR = 1,           // 'x' or an integer of absolute value below 256: one char
  CFG_SHORT = 2,          // integer of absolute value below 65536: a 16-bit int (cut to 16 bits)
  CFG_INT = 3,            // integer: a 32-bit int
  CFG_FLOAT = 4,          // number in float range (0 refused): a float
  CFG_DOUBLE = 5,         // number: a double
  CFG_STRING = 6,         // "text": copied into the char array of `size` bytes
  CFG_STRDUP = 7,         // "text": a malloc'ed copy stored in the char* pointed to
  CFG_SHORT_ARRAY = 8,    // integers: destination becomes a malloc'ed short array
  CFG_INT_ARRAY = 9,      // integers: destination becomes a malloc'ed int array
  CFG_FLOAT_ARRAY = 10,   // numbers: destination becomes a malloc'ed float array
  CFG_DOUBLE_ARRAY = 11,  // numbers: destination becomes a malloc'ed double array
  CFG_STRING_ARRAY = 13   // "texts": destination becomes a malloc'ed array of malloc'ed texts
};

// States of a descriptor; the parser negates a positive state once it has filled it.
enum { CFG_LOOKED_UP = 0, CFG_OPTIONAL = 1, CFG_REQUIRED = 2 };

// One descriptor of a caller's table; a descriptor with a null name ends the table.
struct ConfigParam {
  const char *name;   // looked up behind the prefix
  int type;           // a ConfigType
  void *destination;  // where the value goes; the array types store their new array here
  int state;          // CFG_REQUIRED, CFG_OPTIONAL, CFG_LOOKED_UP, or negative once filled
  int count;          // array types: number of elements stored
  int size;           // CFG_STRING: bytes of the char array at destination
};

// Reads every line of path into a new symbol table. A path that is null, empty or begins with
// '-' means standard input (left open). With preprocess set the file is read through the
// preprocessor named by PC_PP (default "/usr/lib/cpp") with the options of PC_PPOPTS, run
// without a shell. Null when the input does not open or storing fails.
ConfigSymbolTable *open_config(const char *path, int preprocess);
// Frees the table with all names and values (null is accepted).
void close_config(ConfigSymbolTable *table);
// Clears every symbol's used flag so that each can be fetched again.
void refresh_config(ConfigSymbolTable *table);
// Fills each descriptor whose state is not negative from the symbol prefix + name (a null
// prefix means none). Returns 0, or -1 when a required name was missing (reported under
// "parse_config: undefined symbol(s)").
int parse_config(ConfigSymbolTable *table, const char *prefix, ConfigParam *params);
// The value of the first symbol of that name not yet fetched, marking it fetched; null when
// there is none.
char *get_symbol(ConfigSymbolTable *table, const char *name);
// Converts value for one descriptor (messages name the descriptor by its own name); a
// conversion that stores something makes a positive state negative.
void process_symbol(ConfigParam *param, const char *value);
// Frees the texts of a CFG_STRING_ARRAY result and the array.
void free_config_strings(char **texts, int count);
