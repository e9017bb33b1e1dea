// The installation of the job tests (see job_installation.h).
#include "tests/engine/job_installation.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/sql_catalogue_writer.h"
#include "tools/fixtures/test_installation_writer.h"
#include "tools/fixtures/zolk_writer.h"

namespace jobtest {

using namespace zolk::fixtures;

// The position of each name sets its level-4 key field: KeyOf gives index n the field value n + 1,
// so "ABC" gets 1 and "ABF" gets 4.
const char *const kVirtualNames[4] = {"ABC", "ABD", "ABE", "ABF"};

namespace {

// The one scratch tree for the whole test program. Install checks it so that it builds only once,
// and Root, ArchiveDir and DataDir dereference it, so Install must run before any of them.
std::unique_ptr<ScratchDir> root;

// Mirrors the hierarchy path SPACE/M1/E1/INS under "post"; UseSqliteWithDescription writes
// description files here.
std::filesystem::path ArchiveDir() { return root->path() / "post" / "SPACE" / "M1" / "E1" / "INS"; }
std::filesystem::path DataDir() { return root->path() / "data"; }

}  // namespace

void Install() {
  // Later calls return at once, so the environment and the catalogue choice set by the first call
  // stay as they are.
  if (root) return;
  root = std::make_unique<ScratchDir>();
  HierarchyNode instrument{"INS", {}};
  for (const char *name : kVirtualNames) instrument.children.push_back({name, {}});
  WriteInstallation(root->path(), CatalogueTestInstallation(
                                      {{"SPACE", {{"M1", {{"E1", {instrument}}}}}}},
                                      RootCatalogueItems(root->path()), {"SPACE:M1:E1:INS"}));
  std::filesystem::create_directories(ArchiveDir());
  std::filesystem::create_directories(DataDir());
  // The variables are set before CfgInit and dbInitialize so that both see the scratch tree; the
  // two unset calls remove any inherited value before configuration starts.
  setenv("ORMAK_HOME", Root().c_str(), 1);
  setenv("HOME", Root().c_str(), 1);
  setenv("ORMAK_DATA", DataDir().c_str(), 1);
  unsetenv("ORMAK_CONFIG");
  unsetenv("ORMAK_DB_TYPE");
  CfgResetForTests();
  CfgInit();
  dbInitialize();
}

std::string Root() { return root->path().string(); }

DataKey KeyOf(const std::string &virtualName) {
  for (int16_t n = 0; n < 4; ++n) {
    if (virtualName != kVirtualNames[n]) continue;
    // The first four levels are 1 and only the virtual level varies: for "ABE", n is 2, so the
    // fields are {1, 1, 1, 1, 3}.
    DataKeyFields fields = {1, 1, 1, 1, static_cast<int16_t>(n + 1)};
    DataKey key = 0;
    fields_to_key(&fields, &key);
    return key;
  }
  // A name outside kVirtualNames gets key 0.
  return 0;
}

void WriteKebo(const KeboInstrumentDesc &instrument) { WriteKeboInstrument(Root(), instrument); }

// The description file name comes from ZolkArchiveName with the virtual name, the start year, day
// and msec and 'V', followed by ".v3".
void UseSqliteWithDescription(const std::string &virtualName, const MubeDescription &description) {
  WriteMubeTextFile((ArchiveDir() / (ZolkArchiveName(virtualName, description.s_year,
                                                     description.s_day, description.s_msec, 'V') +
                                     ".v3"))
                        .string(),
                    description);
  SqlCatalogue catalogue;
  // The hierarchy table lists all four sources under their KeyOf keys, even though only one
  // catalogue entry follows.
  for (const char *name : kVirtualNames)
    catalogue.hierarchy.push_back({KeyOf(name), "SPACE", "M1", "E1", "INS", name});
  CatalogueEntry entry = SpanEntry(
      virtualName, {description.s_year, description.s_day, description.s_msec},
      {description.e_year, description.e_day, description.e_msec}, CatalogueFileKind::Description);
  // The entry takes the same key as its hierarchy row so that the two match.
  entry.dataKey = KeyOf(virtualName);
  catalogue.entries.push_back(entry);
  WriteSqliteCatalogue(SqliteCatalogueFile(DataDir()), catalogue);
  // The back end switches only after the catalogue file has been written.
  dbSwitchType(DB_SQLITE, "zolk");
}

void UseDBase() { dbSwitchType(DB_VEXOR, ""); }

}  // namespace jobtest
