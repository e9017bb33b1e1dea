// The sample installation for runs of the real program (see sample_setup.h).
#include "tests/engine_e2e/sample_setup.h"

#include <cstdlib>

#include "tools/fixtures/sample_installation.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace zolk::fixtures;

// catalogue_ is written under Home(), which depends on scratch_; scratch_ is declared before
// catalogue_, so it is built first.
SampleSetup::SampleSetup() : catalogue_(WriteSampleInstallation(Home())) {
  fs::create_directories(root() / "bin");
  // create_symlink throws if a link is already there, so this runs once per scratch directory.
  fs::create_symlink(ZOLK_GULVANE, root() / "bin" / "Gulvane");
  fs::create_symlink(ZOLK_OSTREL, root() / "bin" / "Ostrel");
}

RunEnvironment SampleSetup::Environment(const std::string &backEnd) const {
  return {{"ORMAK_HOME", Home().string()},
          {"ORMAK_CONFIG", ""},
          {"ORMAK_DATA", ""},
          {"ORMAK_DB_TYPE", backEnd},
          {"GULVANE_STORE", SampleStore(Home()).string()},
          {"OSTREL_STORE_CATALOGUE", SampleStoreCatalogue(Home()).string()},
          {"HOME", Home().string()},
          {"PATH", (root() / "bin").string() + ":" + std::getenv("PATH")}};
}

}  // namespace e2e
