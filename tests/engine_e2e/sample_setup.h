// The bundled sample installation set up for runs of the real program: written in
// <scratch>/sample, with the stand-ins of the fetch programs (Gulvane and Ostrel) in
// <scratch>/bin, and the environment that points a run at it as scripts/run.sh does.
#pragma once

#include <filesystem>
#include <string>

#include "tests/engine_e2e/program_run.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace e2e {

class SampleSetup {
 public:
  // Writes the installation and the stand-ins' links; throws std::runtime_error when it cannot.
  SampleSetup();

  // The scratch directory that holds it all, and a place for runs' own files.
  const std::filesystem::path &root() const { return scratch_.path(); }
  std::filesystem::path Home() const { return root() / "sample"; }
  // The sample's catalogue, for writing it into a MySQL database too.
  const zolk::fixtures::SqlCatalogue &catalogue() const { return catalogue_; }

  // The environment of a run over the catalogue backEnd (ORMAK_DB_TYPE; "" the dBase
  // catalogue): ORMAK_HOME and HOME the sample, ORMAK_CONFIG and ORMAK_DATA unset, the fetch
  // programs' store and its catalogue, and PATH with the stand-ins first.
  RunEnvironment Environment(const std::string &backEnd) const;

 private:
  zolk::fixtures::ScratchDir scratch_;
  zolk::fixtures::SqlCatalogue catalogue_;
};

}  // namespace e2e
