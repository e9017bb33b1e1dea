// The installation of the tests of fetch commands that leave processes behind (see
// wrapped_fetch.h).
#include "tests/engine_e2e/wrapped_fetch.h"

#include <fstream>
#include <sstream>

namespace e2e {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

WrappedFetch::WrappedFetch(Programs programs) {
  Source source = RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000);
  source.offline = true;
  installation.Write(source);
  WriteJobFile(installation.Work() / "slow.Z2P", ShortJob());
  if (programs == Programs::kForAnyUser) program = installation.CopyProgramsForAnyUser();
  fs::rename(Bin() / "Gulvane", Bin() / "Gulvane.standin");
  fs::create_directories(Pids());
  fs::permissions(Pids(), fs::perms(0777));
}

void WrappedFetch::Wrap(const std::string &first) const {
  std::ofstream(Bin() / "Gulvane")
      << "#!/bin/sh\n"
      << first << "\n"
      << "exec '" << (Bin() / "Gulvane.standin").string() << "' \"$@\"\n";
  fs::permissions(Bin() / "Gulvane", fs::perms(0755));
}

std::vector<pid_t> WrappedFetch::Left(const std::string &name) const {
  std::vector<pid_t> pids;
  std::istringstream lines(FileText(Pids() / name));
  // Pids separated by whitespace are read until the first one that fails to parse; an empty file
  // gives an empty list.
  for (pid_t pid; lines >> pid;) pids.push_back(pid);
  return pids;
}

}  // namespace e2e
