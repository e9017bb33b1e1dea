// The installation of the source-tree tests (see source_tree.h).
#include "tests/blocks/source_tree.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "desc/kebo/kebo_cache.h"
#include "tools/fixtures/test_installation_writer.h"

namespace sourcetree {

using namespace zolk::fixtures;

namespace {

// Made by the first Fresh and kept for the rest of the process. Root dereferences it, so Fresh
// must run first.
std::unique_ptr<ScratchDir> root;

// Writes one project, satellite and experiment holding INS and ANT. HOME and ORMAK_HOME both point
// at the root; ORMAK_CONFIG and ORMAK_DB_TYPE are unset so that neither is taken from the
// environment.
void Install() {
  root = std::make_unique<ScratchDir>();
  const HierarchyNode ins{"INS", {{"ABC", {}}, {"ABD", {}}, {"CAL", {}}, {"MOD", {}}, {"NOK", {}}}};
  const HierarchyNode ant{"ANT", {{"ANV", {}}}};
  WriteInstallation(root->path(),
                    CatalogueTestInstallation({{"SPACE", {{"M1", {{"E1", {ins, ant}}}}}}},
                                              RootCatalogueItems(root->path()),
                                              {"SPACE:M1:E1:INS", "SPACE:M1:E1:ANT"}));
  setenv("ORMAK_HOME", Root().c_str(), 1);
  setenv("HOME", Root().c_str(), 1);
  unsetenv("ORMAK_CONFIG");
  unsetenv("ORMAK_DB_TYPE");
}

}  // namespace

// The installation and dbInitialize happen only on the first call. The configuration is reset and
// read again, and the KEBO cache is emptied, on every call.
void Fresh() {
  const bool first = !root;
  if (first) Install();
  CfgResetForTests();
  CfgInit();
  if (first) dbInitialize();
  KeboCacheReset();
}

std::string Root() { return root->path().string(); }

DataKey KeyOf(int instrument, int virtualInstrument) {
  // Project, satellite and experiment are 1, the only ones installed. Instrument and virtual
  // instrument go into the key through fields_to_key.
  DataKeyFields fields = {1, 1, 1, static_cast<int16_t>(instrument),
                          static_cast<int16_t>(virtualInstrument)};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

StrHierNode *VirtualNode(const char *instrument, const char *vinst) {
  return SourceByStr(CfgProjects(), "SPACE", "M1", "E1", instrument, vinst, nullptr);
}

void WriteKebo(const KeboInstrumentDesc &instrument) { WriteKeboInstrument(Root(), instrument); }

// If the file does not exist, std::filesystem::remove returns false without throwing.
void RemoveKebo(const std::string &vinst) {
  std::filesystem::remove(KeboInstrumentPath(Root(), vinst));
}

}  // namespace sourcetree
