// The installation of the end-to-end conversion tests (see conversion_installation.h).
#include "tests/engine_e2e/conversion_installation.h"

#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "tools/fixtures/catalogue_writer.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/test_installation_writer.h"
#include "tools/standins/standin_log.h"

namespace e2e {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

namespace {

// The instrument's path in the catalogue hierarchy, used for the catalogue's file stem both when
// the installation is made and on each Write.
const std::vector<std::string> kInstrument = {"SPACE", "M1", "E1", "INS"};
// The position of each name gives the last data key field (position plus one), matching the
// numbers Job gives the same names.
const char *const kVirtualNames[] = {"ABC", "ABD", "PAS"};

// The stand-ins the installation's bin/ holds: links to the build tree's programs.
const struct {
  const char *name, *program;
} kStandins[] = {{"Gulvane", ZOLK_GULVANE}, {"Ostrel", ZOLK_OSTREL}, {"at", ZOLK_AT_STANDIN}};

std::vector<ItemSetting> Items(const fs::path &root) {
  std::vector<ItemSetting> items = RootCatalogueItems(root);
  items.push_back({"KeboPath", {(root / "kebo").string() + "%"}});
  items.push_back({"Gulvane", {(root / "bin" / "Gulvane").string()}});
  items.push_back({"Ostrel", {(root / "bin" / "Ostrel").string()}});
  items.push_back({"NetID", {"alpha"}});
  return items;
}

}  // namespace

// Answers 0 for a name outside kVirtualNames; "ABD", for example, is at position 1, so its fields
// are {1, 1, 1, 1, 2}.
DataKey KeyOf(const std::string &vinst) {
  for (int16_t n = 0; n < 3; ++n) {
    if (vinst != kVirtualNames[n]) continue;
    DataKeyFields fields = {1, 1, 1, 1, static_cast<int16_t>(n + 1)};
    DataKey key = 0;
    fields_to_key(&fields, &key);
    return key;
  }
  return 0;
}

// The instrument catalogue is written with no entries here, so a run finds a catalogue even before
// any Write.
Installation::Installation() {
  HierarchyNode instrument{"INS", {}};
  for (const char *name : kVirtualNames) instrument.children.push_back({name, {}});
  WriteInstallation(root(), CatalogueTestInstallation({{"SPACE", {{"M1", {{"E1", {instrument}}}}}}},
                                                      Items(root()), {"SPACE:M1:E1:INS"}));
  for (const fs::path &dir :
       {Work(), Home(), Temp(), Archive(), Store(), root() / "kebo", root() / "bin"})
    fs::create_directories(dir);
  // create_symlink throws when the link already exists; each Installation has its own scratch
  // root, so this runs once per bin/.
  for (const auto &standin : kStandins)
    fs::create_symlink(standin.program, root() / "bin" / standin.name);
  WriteInstrumentCatalogue(CatalogueStem(root() / "db", kInstrument), {});
}

// The old entry is removed first because it is the constructor's symlink: copy_file would fail on
// an existing target, and removing it replaces the link itself instead of writing through it.
fs::path Installation::CopyProgramsForAnyUser() const {
  const fs::path bin = root() / "bin";
  const auto copy = [](const fs::path &program, const fs::path &to) {
    fs::remove(to);
    fs::copy_file(program, to);
    fs::permissions(to, fs::perms(0755));
  };
  for (const auto &standin : kStandins) copy(standin.program, bin / standin.name);
  copy(ZOLK_PROGRAM, bin / "ZOLKtoPDS");
  return bin / "ZOLKtoPDS";
}

fs::path Installation::Archive() const { return root() / "post" / "SPACE" / "M1" / "E1" / "INS"; }

// entries_ accumulates across calls and the whole catalogue is rewritten each time, so sources
// written earlier stay listed.
void Installation::Write(const Source &source) {
  for (const CatalogueEntry &entry :
       WriteSourceFiles(source, KeyOf(source.vinst), {root() / "kebo", Archive(), Store()}))
    entries_.push_back(entry);
  WriteInstrumentCatalogue(CatalogueStem(root() / "db", kInstrument), entries_);
}

RunEnvironment Installation::Environment(const RunEnvironment &env) const {
  RunEnvironment vars = {{"ORMAK_HOME", root().string()},
                         {"HOME", Home().string()},
                         {"TEMP", Temp().string()},
                         {"STANDIN_LOG", Log().string()},
                         {"GULVANE_STORE", Store().string()},
                         {"ORMAK_CONFIG", ""},
                         {"ORMAK_DB_TYPE", ""},
                         {"ORMAK_DATA", ""},
                         {"PATH", (root() / "bin").string() + ":" + std::getenv("PATH")}};
  // Values from env replace the defaults by name, so a caller may give ORMAK_DB_TYPE or ORMAK_DATA
  // a value instead of the empty default.
  for (const auto &[name, value] : env) vars[name] = value;
  return vars;
}

RunResult Installation::RunProgram(const std::vector<std::string> &arguments,
                                   const RunEnvironment &env, const std::string &argv0) const {
  return FinishProgram(StartProgram(arguments, env, argv0));
}

pid_t Installation::StartProgram(const std::vector<std::string> &arguments,
                                 const RunEnvironment &env, const std::string &argv0) const {
  return e2e::StartProgram(Work(), root(), arguments, Environment(env), argv0);
}

RunResult Installation::FinishProgram(pid_t pid) const { return e2e::FinishProgram(pid, root()); }

// The suffix is stripped only when the name is longer than four characters and ends in ".Z2P":
// "change.Z2P" runs as -FName change, while a name without it is passed whole.
RunResult Installation::Convert(const std::string &name, const JobFileDesc &job,
                                const RunEnvironment &env) const {
  WriteJobFile(Work() / name, job);
  std::string stem = name;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".Z2P") == 0)
    stem.resize(stem.size() - 4);
  return RunProgram({"-FName", stem}, env);
}

std::vector<pid_t> Installation::PartialCopyWriters() const {
  // Group 1 captures the process id, at most nine digits so that stol and the pid_t cast cannot
  // overflow; ".ABC.D.node1.4321-0a1b2c3d.part" gives 4321.
  static const std::regex kPartialCopy(
      R"(\..+\.[A-Za-z0-9_-]+\.([0-9]{1,9})(-[0-9a-f]{8})?\.part)");
  std::vector<pid_t> writers;
  std::smatch match;
  for (const std::string &name : NamesIn(Archive()))
    if (std::regex_match(name, match, kPartialCopy))
      writers.push_back(static_cast<pid_t>(std::stol(match[1])));
  return writers;
}

pid_t Installation::WaitForPartialCopy(pid_t run) const {
  std::vector<pid_t> writers;
  const bool found = process_test::WaitUntil(
      [&] {
        writers = PartialCopyWriters();
        return !writers.empty();
      },
      run);
  // When several writers are found, only the first listed is answered.
  return found ? writers[0] : 0;
}

std::vector<std::vector<std::string>> Installation::LogRecords() const {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(FileText(Log()));
  for (std::string line; std::getline(lines, line);) records.push_back(ParseLogRecord(line));
  return records;
}

std::string Installation::WorkFile(const std::string &name) const {
  return FileText(Work() / name);
}

pid_t Installation::StartInChild(const std::function<int(int report)> &body, int *report) const {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  // Flushing before fork keeps output already buffered by the parent from being written a second
  // time by the child.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const fs::path out = root() / "run.out", err = root() / "run.err";
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
      _exit(126);
    const int status = body(ends[1]);
    std::fflush(nullptr);
    // _exit skips the atexit handlers and static destructors the child inherited from the test
    // process.
    _exit(status);
  }
  // The parent closes its write end so that reading *report ends at end of file once the child has
  // exited; on a pipe failure the method answers -1 and *report is left unchanged.
  close(ends[1]);
  *report = ends[0];
  return child;
}

std::string Installation::Output() const {
  return FileText(root() / "run.out") + FileText(root() / "run.err");
}

JobFileDesc ShortJob() {
  return Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)});
}

JobFileDesc Job(const std::string &vinst, const std::string &startText, long startSeconds,
                const std::string &stopText, long stopSeconds, const std::vector<JobItem> &items) {
  JobFileDesc job;
  job.time = JobTimeItems(startText, startSeconds, stopText, stopSeconds);
  // Any name other than ABC or ABD gets number 3, as PAS does in KeyOf.
  const long number = vinst == "ABC" ? 1 : vinst == "ABD" ? 2 : 3;
  job.source = JobSourceItems({"SPACE", "M1", "E1", "INS", vinst}, {1, 1, 1, 1, number});
  job.items = items;
  return job;
}

}  // namespace e2e
