// Writes the seed corpus of the configuration fuzz target with the installation writer: the
// ormak.cfg, PROJECTS.cfg and DB.cfg texts of a test installation (each read by the target as
// every kind of configuration file), one file joining them, and a field block.
//   config_fuzz_seeds <directory>
#include <cstdio>
#include <string>

#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/test_installation_writer.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
    return 2;
  }
  using namespace zolk::fixtures;
  Installation installation = CatalogueTestInstallation(
      {{"SPACE", {{"M1", {{"E1", {{"INS", {{"ABC", {}}, {"ABD", {}}}}}}}}}},
       Chain({"OTHER", "M", "E", "I", "V"})},
      RootCatalogueItems("/ormak", "/rt%"), {"SPACE:M1:E1:INS"});
  installation.ormakCfg = {{"ORMAK_DB_TYPE", "Vexor"}, {"ORMAK_DATA", "/ormak/data"}};
  const std::string ormak = OrmakCfgText(installation.ormakCfg);
  const std::string projects = ProjectsCfgText(installation.projects);
  const std::string db = DbCfgText(installation.db);
  const std::string fields = "# a record\nWHOLE 70000\nTEXT Omni antenna 12\nOWNED first\nEND\n";
  const std::string seeds[] = {ormak, projects, db, projects + db + ormak, fields};
  int n = 0;
  for (const std::string &seed : seeds) {
    WriteTextFile(std::string(argv[1]) + "/seed" + std::to_string(n++), seed);
  }
  return 0;
}
