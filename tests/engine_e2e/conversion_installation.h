// The installation the end-to-end conversion tests and the conversion benchmark run the real
// program on: the virtual instruments SPACE/M1/E1/INS/ABC, ABD and PAS with the dBase catalogue,
// KEBO files under the KeboPath, MUBE descriptions in both formats and header and data files in
// the archive (or in the fetch program's store, for off-line files), a work directory for the
// products, a home directory, a temporary directory, and the stand-ins Gulvane, Ostrel and at in
// its bin/ directory, first on PATH.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "tests/engine_e2e/program_run.h"
#include "tools/fixtures/instrument_sources.h"
#include "tools/fixtures/job_writer.h"
#include "tools/fixtures/scratch_dir.h"

namespace e2e {

class Installation {
 public:
  Installation();

  // Writes a source's KEBO file, descriptions and data files, and the catalogue of every
  // source written so far.
  void Write(const zolk::fixtures::Source &source);

  // The installation's environment (ORMAK_HOME, HOME, TEMP, the stand-ins' settings, PATH with
  // the stand-ins first) plus env; an empty value stands for a variable to unset.
  RunEnvironment Environment(const RunEnvironment &env = {}) const;
  // Runs the program with the arguments (after the program path) in the work directory, with
  // Environment(env); argv0, when not empty, is the word the program gets as argv[0] in place
  // of its path.
  RunResult RunProgram(const std::vector<std::string> &arguments, const RunEnvironment &env = {},
                       const std::string &argv0 = "") const;
  // The same run started without waiting for it: the program's process id (-1 when it could not
  // be started). FinishProgram waits for it and collects what it left.
  pid_t StartProgram(const std::vector<std::string> &arguments, const RunEnvironment &env = {},
                     const std::string &argv0 = "") const;
  RunResult FinishProgram(pid_t pid) const;
  // Makes the programs a run starts reachable by a user other than the one running the tests,
  // wherever the build tree is (a checkout in a private directory, say): the stand-ins in bin/
  // become copies of the build tree's programs, and the program under test is copied there too.
  // Answers that copy, to be run with RunProgramFile.
  std::filesystem::path CopyProgramsForAnyUser() const;
  // Writes the job file <work>/<name> and runs the program on it: -FName <name without .Z2P>.
  RunResult Convert(const std::string &name, const zolk::fixtures::JobFileDesc &job,
                    const RunEnvironment &env = {}) const;

  // The catalogue entries of every source written so far, for an SQL catalogue of the same.
  const std::vector<zolk::fixtures::CatalogueEntry> &Entries() const { return entries_; }
  const std::filesystem::path &root() const { return scratch_.path(); }
  std::filesystem::path Work() const { return root() / "work"; }
  std::filesystem::path Home() const { return root() / "home"; }
  std::filesystem::path Temp() const { return root() / "tmp"; }
  std::filesystem::path Archive() const;
  std::filesystem::path Store() const { return root() / "store"; }
  std::filesystem::path Log() const { return root() / "standin.log"; }
  // The process ids of the fetch programs writing a private copy into the archive now (the
  // stand-in Gulvane writes .<name>.<host>.<process id>.part, or with a random part after the
  // process id).
  std::vector<pid_t> PartialCopyWriters() const;
  // Waits up to a minute until a fetch program writes a private copy into the archive: its
  // process id; 0 when the run pid (a child of this process) ended first or none came.
  pid_t WaitForPartialCopy(pid_t run) const;
  // The records the stand-ins logged, fields split (program first).
  std::vector<std::vector<std::string>> LogRecords() const;
  // The text of a file in the work directory ("" when missing).
  std::string WorkFile(const std::string &name) const;
  // Runs body in a child process of this one (a conversion in process, as the window makes
  // them), its standard output and standard error going to run.out and run.err in the root:
  // its process id. body gets the write end of a pipe whose read end goes to *report; the child
  // exits with body's answer. Output() is what it wrote.
  pid_t StartInChild(const std::function<int(int report)> &body, int *report) const;
  std::string Output() const;

 private:
  zolk::fixtures::ScratchDir scratch_;
  std::vector<zolk::fixtures::CatalogueEntry> entries_;
};

// The data key of one of the installation's virtual instruments.
DataKey KeyOf(const std::string &vinst);

// The job of sensor 0 of ABC from 2004/005 03:00 to 04:00, the short conversion of the tests of
// fetching and sharing.
zolk::fixtures::JobFileDesc ShortJob();

// The job of a conversion of vinst from start to stop ("yyyyddd hh mm ss" with seconds of
// day), with the items and label values given.
zolk::fixtures::JobFileDesc Job(const std::string &vinst, const std::string &startText,
                                long startSeconds, const std::string &stopText, long stopSeconds,
                                const std::vector<zolk::fixtures::JobItem> &items);

}  // namespace e2e
