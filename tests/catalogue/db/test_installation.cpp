// The installation the catalogue tests run on (see test_installation.h).
#include "tests/catalogue/db/test_installation.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "tools/fixtures/test_installation_writer.h"

namespace testinst {

namespace {

using zolk::fixtures::HierarchyNode;

// These live for the whole process. A non-null scratch means Install has already run, and root
// must be set before Description is called, because the catalogue items are built from it.
std::unique_ptr<zolk::fixtures::ScratchDir> scratch;
std::unique_ptr<zolk::fixtures::InstallationEnvironment> environment;
std::string root;

// Names "<prefix>1" .. "<prefix><count>", or zero-padded to three digits.
std::vector<HierarchyNode> Numbered(const char *prefix, int count, bool padded,
                                    const std::vector<HierarchyNode> &children = {}) {
  std::vector<HierarchyNode> nodes;
  // For example, Numbered("V", 128, true) gives V001 .. V128 and Numbered("W", 16, false) gives W1
  // .. W16, each node with its own copy of children.
  for (int n = 1; n <= count; n++) {
    char name[16];
    std::snprintf(name, sizeof name, padded ? "%s%03d" : "%s%d", prefix, n);
    nodes.push_back({name, children});
  }
  return nodes;
}

zolk::fixtures::Installation Description() {
  HierarchyNode space{
      "SPACE",
      {{"M1",
        {{"E1", {{"INS", {{"ABB", {}}, {"ABC", {}}, {"ABD", {}}}}, {"BARE", {{"XYZ", {}}}}}}}}}};
  // Every one of W1 .. W16 gets the same X1 / Y1 / V001 .. V128 subtree, which makes the hierarchy
  // wider than the key's fields reach.
  std::vector<HierarchyNode> wideMissions =
      Numbered("W", 16, false, {{"X1", {{"Y1", Numbered("V", 128, true)}}}});
  // Only SPACE:M1:E1:INS is listed here, which leaves BARE and WIDE with no items.
  return zolk::fixtures::CatalogueTestInstallation({space, {"WIDE", wideMissions}},
                                                   zolk::fixtures::RootCatalogueItems(root, "/rt%"),
                                                   {"SPACE:M1:E1:INS"});
}

}  // namespace

void Install() {
  // Later calls return at once, so every test in the process shares one installation and one
  // configuration.
  if (scratch) return;
  scratch = std::make_unique<zolk::fixtures::ScratchDir>();
  // Deep enough that every catalogue message naming a file carries a path longer than any
  // fixed message buffer would hold.
  root = (scratch->path() / ("deep-" + std::string(100, 'd'))).string();
  std::filesystem::create_directories(root);
  zolk::fixtures::WriteInstallation(root, Description());
  // The environment must point at root before CfgInit reads the configuration, and the
  // installation must already be written.
  environment = std::make_unique<zolk::fixtures::InstallationEnvironment>(root);
  CfgResetForTests();
  CfgInit();
  dbInitialize();
}

const std::string &Root() { return root; }

std::string InsStem() {
  return zolk::fixtures::CatalogueStem(root + "/db", {"SPACE", "M1", "E1", "INS"}).string();
}

std::string InsPostPath() { return root + "/post/SPACE/M1/E1/INS"; }

DataKey InsKey(int virtualNumber) {
  // The first four fields place the source in the hierarchy, with 1 in the fourth for INS and 2
  // for BARE in BareKey. The fifth is the virtual instrument's number, so InsKey(99) names a level
  // the hierarchy lacks.
  DataKeyFields fields = {1, 1, 1, 1, static_cast<int16_t>(virtualNumber)};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

DataKey BareKey() {
  DataKeyFields fields = {1, 1, 1, 2, 1};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

void WriteInsCatalogue(const std::vector<zolk::fixtures::CatalogueEntry> &entries) {
  zolk::fixtures::WriteInstrumentCatalogue(InsStem(), entries);
}

void RemoveInsCatalogue() {
  // Covers the header/data table and index and the description table and index. A failed remove is
  // ignored, so this also runs when some files are already gone.
  for (const char *suffix : {".HD.DBF", ".HD.NDX", ".I.DBF", ".I.NDX"})
    std::remove((InsStem() + suffix).c_str());
}

zolk::fixtures::CatalogueEntry Entry(const char *virtualName, int beginYear, int beginDay,
                                     long beginMsec, int endYear, int endDay, long endMsec,
                                     bool description) {
  return zolk::fixtures::SpanEntry(virtualName, {beginYear, beginDay, beginMsec},
                                   {endYear, endDay, endMsec},
                                   zolk::fixtures::CatalogueKind(description));
}

zolk::fixtures::CatalogueEntry InsEntry(int virtualNumber, int day, long beginMsec, int endDay,
                                        long endMsec, bool description) {
  // Index 0 is unused, so virtualNumber 1 .. 3 maps directly to ABB, ABC and ABD.
  const char *names[] = {"", "ABB", "ABC", "ABD"};
  zolk::fixtures::CatalogueEntry entry =
      Entry(names[virtualNumber], 2004, day, beginMsec, 2004, endDay, endMsec, description);
  entry.dataKey = InsKey(virtualNumber);
  return entry;
}

std::vector<zolk::fixtures::CatalogueEntry> InsDayEntries() {
  const int ABB = 1, ABC = 2, ABD = 3;
  return {
      InsEntry(ABB, 5, 0, 9, 0),
      InsEntry(ABC, 7, Msec(13, 5, 10), 7, Msec(14, 0)),
      InsEntry(ABC, 7, Msec(14, 0), 7, Msec(15, 0)),
      InsEntry(ABC, 7, Msec(15, 30), 7, Msec(16, 30)),
      InsEntry(ABC, 8, 0, 8, Msec(12, 0)),
      InsEntry(ABC, 8, Msec(6, 0), 8, Msec(18, 0)),
      InsEntry(ABD, 7, Msec(15, 0), 7, Msec(15, 30)),
      InsEntry(ABC, 7, Msec(13, 0), 7, Msec(23, 0), true),
  };
}

long Msec(int hour, int minute, int second) {
  // The 60L factors keep the product in long; for example, Msec(13, 5, 10) = ((13 × 60 + 5) × 60 +
  // 10) × 1000 = 47110000, and Msec(24, 0) = 86400000.
  return ((hour * 60L + minute) * 60L + second) * 1000L;
}

}  // namespace testinst
