// The installation the end-to-end conversion tests and the conversion benchmark run the real
// program on: the virtual instruments SPACE/M1/E1/INS/ABC, ABD and PAS with the dBase catalogue,
// KEBO files under the KeboPath, MUBE descriptions in both formats and header and data files in
// the archive (or in the fetch program's store, for off-line files), a work directory for the
// products, a home directory, a temporary directory, and the stand-ins Gulvane and at on PATH.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "tools/fixtures/job_writer.h"
#include "tools/fixtures/kebo_instrument_writer.h"
#include "tools/fixtures/mube_description_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/zolk_writer.h"

namespace e2e {

// One virtual instrument's files. With offline set, the descriptions and data files go to the
// fetch program's store (their catalogue entries still list them), so a conversion fetches them.
struct Source {
  std::string vinst = "ABC";
  zolk::fixtures::KeboInstrumentDesc kebo;
  std::vector<zolk::fixtures::MubeDescription> descriptions;
  std::vector<zolk::fixtures::ZolkSpanFile> files;
  bool offline = false;
};

// What a run of the program left: exit status, standard output and standard error.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class Installation {
 public:
  Installation();

  // Writes a source's KEBO file, descriptions and data files, and the catalogue of every
  // source written so far.
  void Write(const Source &source);

  // The installation's environment (ORMAK_HOME, HOME, TEMP, the stand-ins' settings, PATH with
  // the stand-ins first) plus env; an empty value stands for a variable to unset.
  std::map<std::string, std::string> Environment(
      const std::map<std::string, std::string> &env = {}) const;
  // Runs the program with the arguments (after the program path) in the work directory, with
  // Environment(env); argv0, when not empty, is the word the program gets as argv[0] in place
  // of its path.
  RunResult RunProgram(const std::vector<std::string> &arguments,
                       const std::map<std::string, std::string> &env = {},
                       const std::string &argv0 = "") const;
  // The same run started without waiting for it: the program's process id (-1 when it could not
  // be started). FinishProgram waits for it and collects what it left.
  pid_t StartProgram(const std::vector<std::string> &arguments,
                     const std::map<std::string, std::string> &env = {},
                     const std::string &argv0 = "") const;
  RunResult FinishProgram(pid_t pid) const;
  // Writes the job file <work>/<name> and runs the program on it: -FName <name without .Z2P>.
  RunResult Convert(const std::string &name, const zolk::fixtures::JobFileDesc &job,
                    const std::map<std::string, std::string> &env = {}) const;

  const std::filesystem::path &root() const { return scratch_.path(); }
  std::filesystem::path Work() const { return root() / "work"; }
  std::filesystem::path Home() const { return root() / "home"; }
  std::filesystem::path Temp() const { return root() / "tmp"; }
  std::filesystem::path Archive() const;
  std::filesystem::path Store() const { return root() / "store"; }
  std::filesystem::path Log() const { return root() / "standin.log"; }
  // The records the stand-ins logged, fields split (program first).
  std::vector<std::vector<std::string>> LogRecords() const;
  // The text of a file in the work directory ("" when missing).
  std::string WorkFile(const std::string &name) const;

 private:
  zolk::fixtures::ScratchDir scratch_;
  std::vector<zolk::fixtures::CatalogueEntry> entries_;
};

// The data key of one of the installation's virtual instruments.
DataKey KeyOf(const std::string &vinst);

// The job of a conversion of vinst from start to stop ("yyyyddd hh mm ss" with seconds of
// day), with the items and label values given.
zolk::fixtures::JobFileDesc Job(const std::string &vinst, const std::string &startText,
                                long startSeconds, const std::string &stopText, long stopSeconds,
                                const std::vector<zolk::fixtures::JobItem> &items);

}  // namespace e2e
