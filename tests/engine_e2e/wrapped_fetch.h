// The installation of the tests of fetch commands that leave processes behind: a source off
// line, the job slow.Z2P, and a fetch command that is a wrapper running a text of the shell
// before the Gulvane stand-in.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine_e2e/conversion_installation.h"

namespace e2e {

// An installation whose source is off line, with the job slow.Z2P; its bin/Gulvane is a wrapper
// (see Wrap) around the Gulvane stand-in, which moves to bin/Gulvane.standin. The processes the
// wrapper leaves may write their ids in files in Pids(), which any user may write in.
class WrappedFetch {
 public:
  // The programs a run starts: the build tree's, or copies that any user may run.
  enum class Programs { kBuildTree, kForAnyUser };

  explicit WrappedFetch(Programs programs = Programs::kBuildTree);

  std::filesystem::path Bin() const { return installation.root() / "bin"; }
  // Where the processes the wrapper leaves write their ids (a file a line each).
  std::filesystem::path Pids() const { return installation.root() / "pids"; }

  // Makes bin/Gulvane a wrapper that runs first (a text of the shell) and then the stand-in,
  // with the wrapper's arguments.
  void Wrap(const std::string &first) const;

  // The ids in the file name of Pids().
  std::vector<pid_t> Left(const std::string &name) const;

  Installation installation;
  // With Programs::kForAnyUser, the copy of the program under test (run with RunProgramFile).
  std::filesystem::path program;
};

}  // namespace e2e
