// Feeds a catalogue table and its index (see dbf_fuzz_input.h) to the dBase catalogue back end:
// the pair becomes both catalogue pairs of one instrument of a small installation, written
// once, and dbZOLKGetFile is asked a few spans and kinds for each of its virtual instruments.
// Every answer must be a catalogue status, and every path a terminated text.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "fuzz/dbf_fuzz_input.h"
#include "tools/fixtures/catalogue_writer.h"
#include "tools/fixtures/config_writer.h"

namespace {

struct Span {
  short beginYear, beginDay;
  int beginMsec;
  short endYear, endDay;
  int endMsec;
};

const Span kSpans[] = {
    {2004, 7, 0, 2004, 7, 86399999},
    {2004, 7, 47100000, 2004, 7, 50400000},
    {2004, 6, 0, 2004, 9, 0},
    {2003, 1, 0, 2005, 1, 0},
    {0, 0, 0, 0, 0, 0},
    {-1, 0, 0, -1, 0, 0},
    {9999, 366, 99999999, 9999, 366, 99999999},
    {SHRT_MIN, SHRT_MIN, INT_MIN, SHRT_MAX, SHRT_MAX, INT_MAX},
};

// Virtual instruments of the instrument: names of 3 and of the full 8 characters.
const char *const kVirtualNames[] = {"ABC", "ABD", "ABCDEFGH"};

// Writes the installation and reads it in; answers the stem of the instrument's catalogue.
std::string Install() {
  using namespace zolk::fixtures;
  const std::string root = dbffuzz::PrivateDirectory();
  HierarchyNode instrument{"INS", {}};
  for (const char *name : kVirtualNames) instrument.children.push_back({name, {}});
  Installation installation;
  installation.writeOrmakCfg = false;
  installation.projects = {{"SPACE", {{"M1", {{"E1", {instrument}}}}}}};
  installation.db.items = {{"DatabasePath", {}}, {"PostTimePath", {}}, {"RealTimePath", {}}};
  installation.db.levels = {
      {"SPACE:M1:E1:INS", CatalogueItems(root + "/db", root + "/post", "/rt%")}};
  WriteInstallation(root, installation);
  setenv("ORMAK_HOME", root.c_str(), 1);
  setenv("USER_DATA", "/u", 1);
  unsetenv("ORMAK_CONFIG");
  unsetenv("ORMAK_DB_TYPE");
  CfgInit();
  dbInitialize();
  std::filesystem::path stem = CatalogueStem(root + "/db", {"SPACE", "M1", "E1", "INS"});
  std::filesystem::create_directories(stem.parent_path());
  return stem.string();
}

DataKey KeyOf(int16_t virtualNumber) {
  DataKeyFields fields = {1, 1, 1, 1, virtualNumber};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

bool IsCatalogueStatus(int status) {
  return status == 1 || status == DB_NO_DATA || status == DB_OPEN_FAILED ||
         status == DB_FIELD_FAILED || status == DB_PATH_TOO_LONG || status == DB_NO_PATH;
}

void Ask(DataKey key, const Span &span, DbFileType type, const char *extension) {
  char path[DB_PATH_SIZE];
  char dataPath[DB_PATH_SIZE];
  std::memset(path, 'x', sizeof path);
  std::memset(dataPath, 'x', sizeof dataPath);
  int status = dbZOLKGetFile(key, span.beginYear, span.beginDay, span.beginMsec, span.endYear,
                             span.endDay, span.endMsec, type, extension, path, dataPath);
  if (!IsCatalogueStatus(status)) std::abort();
  if (status == 1 && !std::memchr(path, '\0', sizeof path)) std::abort();
  if (status == 1 && type == _H_AND_D_ && !std::memchr(dataPath, '\0', sizeof dataPath))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string stem = Install();
  dbffuzz::TablePair pair = dbffuzz::SplitInput(data, size);
  for (const char *kind : {".HD", ".I"}) {
    if (!dbffuzz::WriteBytes(stem + kind + ".DBF", pair.table) ||
        !dbffuzz::WriteBytes(stem + kind + ".NDX", pair.index))
      return 0;
  }
  for (int16_t number = 1; number <= 3; ++number) {
    for (const Span &span : kSpans) {
      Ask(KeyOf(number), span, _H_AND_D_, "");
      Ask(KeyOf(number), span, _I_, "");
    }
  }
  Ask(KeyOf(1), kSpans[0], _H_AND_D_, "A");
  Ask(KeyOf(1), kSpans[1], _D_, "A");
  return 0;
}
