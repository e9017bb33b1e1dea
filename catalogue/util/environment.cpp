// Variable look-up through the environment and the ormak.cfg table, and the path helpers
// built on it. The table is process-wide, filled once at start-up.
#include "catalogue/util/environment.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct OrmakEntry {
  char *name;
  char *value;
};

// Room for the entries of the file and the added ORMAK_CONFIG entry.
OrmakEntry g_entries[ORMAK_CFG_MAX_ENTRIES + 1];
int g_count = 0;

void AddEntry(const char *name, size_t nameLength, const char *value, size_t valueLength) {
  char *ownName = strndup(name, nameLength);
  char *ownValue = strndup(value, valueLength);
  if (!ownName || !ownValue) {
    std::free(ownName);
    std::free(ownValue);
    return;
  }
  g_entries[g_count].name = ownName;
  g_entries[g_count].value = ownValue;
  ++g_count;
}

// Stores one NAME="value" line; reports and skips a malformed one. Sets definesConfig when the
// name is ORMAK_CONFIG, also when the rest of the line is malformed.
void ReadOrmakLine(const char *line, bool &definesConfig) {
  const char *equal = std::strchr(line, '=');
  if (!equal) {
    std::fprintf(stderr, "Error reading ormak.cfg file - No equal sign!\n");
    return;
  }
  size_t nameLength = static_cast<size_t>(equal - line);
  if (nameLength == std::strlen("ORMAK_CONFIG") &&
      std::strncmp(line, "ORMAK_CONFIG", nameLength) == 0)
    definesConfig = true;
  const char *open = std::strchr(equal + 1, '"');
  if (!open) {
    std::fprintf(stderr, "Error reading ormak.cfg file - no leading quote!\n");
    return;
  }
  const char *close = std::strrchr(open + 1, '"');
  if (!close) {
    std::fprintf(stderr, "Error reading ormak.cfg file - no trailing quote!\n");
    return;
  }
  AddEntry(line, nameLength, open + 1, static_cast<size_t>(close - open - 1));
}

}  // namespace

char *GetEnv(const char *name) {
  if (!name) return nullptr;
  if (char *value = std::getenv(name)) return value;
  for (int i = 0; i < g_count; ++i)
    if (std::strcmp(g_entries[i].name, name) == 0) return g_entries[i].value;
  return nullptr;
}

void InitORMAKCfg(const char *path) {
  if (g_count > 0) return;
  bool definesConfig = false;
  if (FILE *file = path ? std::fopen(path, "r") : nullptr) {
    char line[1024];
    while (g_count < ORMAK_CFG_MAX_ENTRIES && std::fgets(line, sizeof line, file))
      ReadOrmakLine(line, definesConfig);
    std::fclose(file);
  }
  if (definesConfig) return;
  // No entry is built from a missing ORMAK_HOME.
  if (const char *home = GetEnv("ORMAK_HOME")) {
    std::string value = std::string(home) + "/config";
    AddEntry("ORMAK_CONFIG", std::strlen("ORMAK_CONFIG"), value.c_str(), value.size());
  }
}

void FreeORMAKCfg() {
  for (int i = 0; i < g_count; ++i) {
    std::free(g_entries[i].name);
    std::free(g_entries[i].value);
    g_entries[i] = OrmakEntry{nullptr, nullptr};
  }
  g_count = 0;
}

int ORMAKCfgCount() { return g_count; }

// A malloc'ed concatenation of the three texts; null when out of memory.
static char *Concat(const char *a, const char *b, const char *c) {
  size_t length = std::strlen(a) + std::strlen(b) + std::strlen(c);
  char *text = static_cast<char *>(std::malloc(length + 1));
  if (text) std::snprintf(text, length + 1, "%s%s%s", a, b, c);
  return text;
}

char *EnvDirPrefix(const char *var, const char *name) {
  const char *value = GetEnv(var);
  if (!value) {
    std::fprintf(stderr, "%s not found in environment!\n", var);
    return nullptr;
  }
  return Concat(value, "/", name);
}

char *EnvPrefix(const char *var, const char *name) {
  const char *value = GetEnv(var);
  return Concat(value ? value : "", name, "");
}

FILE *EnvFopen(const char *var, const char *name, const char *mode) {
  const char *value = GetEnv(var);
  if (!value) return nullptr;
  std::string dirs = value;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string path = dirs.substr(start, colon - start) + "/" + name;
    if (FILE *stream = std::fopen(path.c_str(), mode)) return stream;
    start = colon + 1;
  }
  return nullptr;
}
