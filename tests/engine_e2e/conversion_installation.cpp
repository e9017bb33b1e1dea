// The installation of the end-to-end conversion tests (see conversion_installation.h).
#include "tests/engine_e2e/conversion_installation.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/fixtures/catalogue_writer.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/kebo_writer.h"
#include "tools/fixtures/mube_binary_writer.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/test_installation_writer.h"
#include "tools/standins/standin_log.h"

namespace e2e {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kInstrument = {"SPACE", "M1", "E1", "INS"};
const char *const kVirtualNames[] = {"ABC", "ABD", "PAS"};

std::string Slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<ItemSetting> Items(const fs::path &root) {
  std::vector<ItemSetting> items = RootCatalogueItems(root);
  items.push_back({"KeboPath", {(root / "kebo").string() + "%"}});
  items.push_back({"Gulvane", {ZOLK_GULVANE}});
  items.push_back({"Ostrel", {ZOLK_OSTREL}});
  items.push_back({"NetID", {"alpha"}});
  return items;
}

}  // namespace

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

Installation::Installation() {
  HierarchyNode instrument{"INS", {}};
  for (const char *name : kVirtualNames) instrument.children.push_back({name, {}});
  WriteInstallation(root(), CatalogueTestInstallation({{"SPACE", {{"M1", {{"E1", {instrument}}}}}}},
                                                      Items(root()), {"SPACE:M1:E1:INS"}));
  for (const fs::path &dir :
       {Work(), Home(), Temp(), Archive(), Store(), root() / "kebo", root() / "bin"})
    fs::create_directories(dir);
  fs::create_symlink(ZOLK_AT_STANDIN, root() / "bin" / "at");
  WriteInstrumentCatalogue(CatalogueStem(root() / "db", kInstrument), {});
}

fs::path Installation::Archive() const { return root() / "post" / "SPACE" / "M1" / "E1" / "INS"; }

void Installation::Write(const Source &source) {
  WriteKeboFile((root() / "kebo" / KeboFileName(source.vinst)).string(),
                KeboInstrumentBlock(source.kebo));
  const fs::path files = source.offline ? Store() : Archive();
  for (const MubeDescription &d : source.descriptions) {
    WriteMubeTextFile(
        (files / (ZolkArchiveName(source.vinst, d.s_year, d.s_day, d.s_msec, 'V') + ".v3"))
            .string(),
        d);
    WriteMubeBinaryFile(
        (files / ZolkArchiveName(source.vinst, d.s_year, d.s_day, d.s_msec, 'I')).string(), d);
    CatalogueEntry entry = SpanEntry(source.vinst, {d.s_year, d.s_day, d.s_msec},
                                     {d.e_year, d.e_day, d.e_msec}, CatalogueFileKind::Description);
    entry.dataKey = KeyOf(source.vinst);
    entries_.push_back(entry);
  }
  for (CatalogueEntry entry : WriteZolkSpan(files, KeyOf(source.vinst), source.vinst, source.files))
    entries_.push_back(entry);
  WriteInstrumentCatalogue(CatalogueStem(root() / "db", kInstrument), entries_);
}

std::map<std::string, std::string> Installation::Environment(
    const std::map<std::string, std::string> &env) const {
  std::map<std::string, std::string> vars = {
      {"ORMAK_HOME", root().string()},
      {"HOME", Home().string()},
      {"TEMP", Temp().string()},
      {"STANDIN_LOG", Log().string()},
      {"GULVANE_STORE", Store().string()},
      {"ORMAK_CONFIG", ""},
      {"ORMAK_DB_TYPE", ""},
      {"ORMAK_DATA", ""},
      {"PATH", (root() / "bin").string() + ":" + std::getenv("PATH")}};
  for (const auto &[name, value] : env) vars[name] = value;
  return vars;
}

RunResult Installation::RunProgram(const std::vector<std::string> &arguments,
                                   const std::map<std::string, std::string> &env,
                                   const std::string &argv0) const {
  return FinishProgram(StartProgram(arguments, env, argv0));
}

pid_t Installation::StartProgram(const std::vector<std::string> &arguments,
                                 const std::map<std::string, std::string> &env,
                                 const std::string &argv0) const {
  const std::map<std::string, std::string> vars = Environment(env);
  const fs::path out = root() / "run.out", err = root() / "run.err";
  std::vector<std::string> words = {argv0.empty() ? ZOLK_PROGRAM : argv0};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(Work().c_str()) != 0) _exit(126);
    for (const auto &[name, value] : vars) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    execv(ZOLK_PROGRAM, argv.data());
    _exit(127);
  }
  return pid;
}

RunResult Installation::FinishProgram(pid_t pid) const {
  RunResult run;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(root() / "run.out");
  run.err = Slurp(root() / "run.err");
  return run;
}

RunResult Installation::Convert(const std::string &name, const JobFileDesc &job,
                                const std::map<std::string, std::string> &env) const {
  WriteJobFile(Work() / name, job);
  std::string stem = name;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".Z2P") == 0)
    stem.resize(stem.size() - 4);
  return RunProgram({"-FName", stem}, env);
}

std::vector<std::vector<std::string>> Installation::LogRecords() const {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(Slurp(Log()));
  for (std::string line; std::getline(lines, line);) records.push_back(ParseLogRecord(line));
  return records;
}

std::string Installation::WorkFile(const std::string &name) const { return Slurp(Work() / name); }

JobFileDesc Job(const std::string &vinst, const std::string &startText, long startSeconds,
                const std::string &stopText, long stopSeconds, const std::vector<JobItem> &items) {
  JobFileDesc job;
  job.time = JobTimeItems(startText, startSeconds, stopText, stopSeconds);
  const long number = vinst == "ABC" ? 1 : vinst == "ABD" ? 2 : 3;
  job.source = JobSourceItems({"SPACE", "M1", "E1", "INS", vinst}, {1, 1, 1, 1, number});
  job.items = items;
  return job;
}

}  // namespace e2e
