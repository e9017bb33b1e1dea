// Feeds arbitrary bytes to the configuration readers: the name/value parser with descriptors
// of every type, the hierarchy reader over the same table, DB.cfg items over that hierarchy,
// ormak.cfg, and the field-block reader. The readers' messages on standard error (one or more
// per malformed input) are silenced; the fuzzer's own output and reports stay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/util/environment.h"
#include "catalogue/util/parsefields.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// The input as a file, in a scratch place removed at exit.
const std::string &WriteInput(const uint8_t *data, size_t size) {
  static const FuzzScratchFile scratch("input.cfg");
  return scratch.Write(data, size);
}

void ParseEveryType(ConfigSymbolTable *table) {
  char fixed[16];
  char *owned = nullptr;
  long long scalar = 0;
  ConfigParam params[] = {
      {"A", CFG_CHAR, &scalar, CFG_OPTIONAL, 0, 0},
      {"B", CFG_SHORT, &scalar, CFG_OPTIONAL, 0, 0},
      {"C", CFG_INT, &scalar, CFG_OPTIONAL, 0, 0},
      {"D", CFG_FLOAT, &scalar, CFG_OPTIONAL, 0, 0},
      {"E", CFG_DOUBLE, &scalar, CFG_OPTIONAL, 0, 0},
      {"F", CFG_STRING, fixed, CFG_OPTIONAL, 0, sizeof fixed},
      {"G", CFG_STRDUP, &owned, CFG_OPTIONAL, 0, 0},
      {"H", CFG_SHORT_ARRAY, nullptr, CFG_OPTIONAL, 0, 0},
      {"I", CFG_INT_ARRAY, nullptr, CFG_OPTIONAL, 0, 0},
      {"J", CFG_FLOAT_ARRAY, nullptr, CFG_OPTIONAL, 0, 0},
      {"K", CFG_DOUBLE_ARRAY, nullptr, CFG_OPTIONAL, 0, 0},
      {"L", CFG_STRING_ARRAY, nullptr, CFG_OPTIONAL, 0, 0},
      {nullptr, 0, nullptr, 0, 0, 0},
  };
  parse_config(table, nullptr, params);
  std::free(owned);
  for (int i = 7; i <= 10; ++i) std::free(params[i].destination);
  free_config_strings(static_cast<char **>(params[11].destination), params[11].count);
}

struct Record {
  int whole;
  char text[FIELD_STRING_SIZE];
  char *owned;
};

}  // namespace

// Adds -close_fd_mask=2 to the fuzzer's flags unless one is given: the readers' standard error
// goes to /dev/null, while the fuzzer's output and the sanitizers' reports keep the original.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  static std::vector<char *> arguments(*argv, *argv + *argc);
  for (char *argument : arguments) {
    if (std::strncmp(argument, "-close_fd_mask=", 15) == 0) return 0;
  }
  static char quiet[] = "-close_fd_mask=2";
  arguments.insert(arguments.begin() + 1, quiet);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &path = WriteInput(data, size);

  if (ConfigSymbolTable *table = open_config(path.c_str(), 0)) {
    ParseEveryType(table);
    refresh_config(table);
    LinkNode_s *top = aConfig(table, nullptr, nullptr);
    close_config(table);
    DB_Config(path.c_str(), top);  // the same bytes as DB.cfg over the hierarchy they made
    StrHierFreeLevels(top);
  }

  FreeORMAKCfg();
  InitORMAKCfg(path.c_str());
  FreeORMAKCfg();

  static const FieldRow table[] = {
      {"WHOLE", static_cast<int>(offsetof(Record, whole)), IntRestore},
      {"TEXT", static_cast<int>(offsetof(Record, text)), StringRestore},
      {"OWNED", static_cast<int>(offsetof(Record, owned)), StrDupRestore},
      {nullptr, 0, nullptr},
  };
  if (FILE *stream = std::fopen(path.c_str(), "r")) {
    Record record{};
    ParseFields(stream, &record, table);
    std::free(record.owned);
    std::fclose(stream);
  }
  return 0;
}
