// Feeds arbitrary bytes to the configuration readers: the name/value parser with descriptors
// of every type, the hierarchy reader over the same table, DB.cfg items over that hierarchy,
// ormak.cfg, and the field-block reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/util/environment.h"
#include "catalogue/util/parsefields.h"

namespace {

std::string WriteInput(const uint8_t *data, size_t size) {
  static std::string path = "/tmp/zolk-fuzz-" + std::to_string(getpid()) + ".cfg";
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return path;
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string path = WriteInput(data, size);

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
