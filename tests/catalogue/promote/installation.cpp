// The installation the promotion tests run on (see installation.h).
#include "tests/catalogue/promote/installation.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "catalogue/db/vexor.h"
#include "catalogue/util/textutil.h"
#include "tests/catalogue/promote/harness.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/test_installation_writer.h"

namespace fs = std::filesystem;
using zolk::fixtures::HierarchyNode;
using zolk::fixtures::ItemSetting;

namespace promotetest {

namespace {

// Set once by Install: a non-null scratch marks the installation as made, and scratch and
// environment stay alive for the rest of the process.
std::unique_ptr<zolk::fixtures::ScratchDir> scratch;
std::unique_ptr<zolk::fixtures::InstallationEnvironment> environment;
std::string root;

// Every item of an instrument's level entry; netIds empty leaves NetID out, withPost false
// leaves PostTimePath out.
std::vector<ItemSetting> Items(const std::vector<std::string> &netIds, bool withPost = true,
                               const std::string &gulvane = harness::kGulvane) {
  std::vector<ItemSetting> items = {
      {"DatabasePath", {root + "/cat"}}, {"KeboPath", {root + "/kebo%"}},
      {"RealTimePath", {"/rt%"}},        {"Gulvane", {gulvane}},
      {"Ostrel", {harness::kOstrel}},
  };
  if (withPost) items.push_back({"PostTimePath", {root + "/archive%"}});
  if (!netIds.empty()) items.push_back({"NetID", netIds});
  return items;
}

// oddGulvane is the command text configured for ODD only.
zolk::fixtures::Installation Description(const std::string &oddGulvane) {
  std::vector<HierarchyNode> instruments = {
      {"INS", {{"ABC", {}}, {"ABD", {}}, {"AB", {}}, {"ABCD", {}}, {"EMPTY", {}}, {"FRESH", {}}}},
      {"TWO", {{"VA", {}}}},
      {"NOSRV", {{"VN", {}}}},
      {"NOPOST", {{"NP", {}}}},
      {"ODD", {{"K 'a;b", {}}}},
      {"SOLO", {{"S1", {}}}},
      {"MIR", {{"MA", {}}, {"MB", {}}, {"O'Q", {}}, {"MC", {}}}},
      {"MDOWN", {{"MD", {}}}},
  };
  // Defaults for every item but NetID and PostTimePath, which some levels lack on purpose.
  std::vector<ItemSetting> defaults = Items({}, false);
  // Items({}, false) leaves both items out, so they are added here with no value; each level in
  // inst.db.levels then sets its own items.
  defaults.push_back({"PostTimePath", {}});
  defaults.push_back({"NetID", {}});
  zolk::fixtures::Installation inst = zolk::fixtures::CatalogueTestInstallation(
      {{"SPACE", {{"M1", {{"E1", instruments}}}}}}, defaults, {});
  // ODD's NetID holds a quote, a semicolon and a touch command; if it ever ran as shell text it
  // would create root/pwned, which Reset removes before each test.
  inst.db.levels = {
      {"SPACE:M1:E1:INS", Items({"alpha"})},
      {"SPACE:M1:E1:TWO", Items({"down", "up"})},
      {"SPACE:M1:E1:NOSRV", Items({})},
      {"SPACE:M1:E1:NOPOST", Items({"alpha"}, false)},
      {"SPACE:M1:E1:ODD", Items({"srv 'x'; touch " + root + "/pwned"}, true, oddGulvane)},
      {"SPACE:M1:E1:SOLO", Items({"alpha"})},
      {"SPACE:M1:E1:MIR", Items({"127.0.0.1"})},
      {"SPACE:M1:E1:MDOWN", Items({"127.0.0.2"})},
  };
  return inst;
}

}  // namespace

void Install() {
  if (scratch) return;
  scratch = std::make_unique<zolk::fixtures::ScratchDir>();
  root = scratch->path().string();
  // "bin dir" has a blank on purpose, to hold the odd Gulvane path.
  for (const char *dir : {"archive", "kebo", "tmp", "userhome", "bin dir", "home/bin"})
    fs::create_directories(fs::path(root) / dir);
  std::string oddGulvane = root + "/bin dir/Gul vane";
  fs::create_symlink(harness::kGulvane, oddGulvane);
  fs::create_symlink(harness::kTamsry, root + "/home/bin/Tamsry");
  // The configured command is a shell command line: a path with a blank is quoted in it.
  zolk::fixtures::WriteInstallation(root + "/home", Description(ShellQuoted(oddGulvane)));
  // The environment is made only after the installation has been written to root/home.
  environment = std::make_unique<zolk::fixtures::InstallationEnvironment>(root + "/home");
  // These variables are set before CfgInit and dbInitialize run, so both already see them; the 1
  // overwrites any value inherited from the caller.
  setenv("TEMP", (root + "/tmp").c_str(), 1);
  setenv("USER", "promoter", 1);
  setenv("HOME", (root + "/userhome").c_str(), 1);
  setenv("STANDIN_LOG", CallLog().c_str(), 1);
  setenv("TAMSRY_LOG", DisplayLog().c_str(), 1);
  CfgInit();
  dbInitialize();
}

const std::string &Root() { return root; }
std::string Archive() { return root + "/archive"; }
std::string KeboDir() { return root + "/kebo"; }
std::string CallLog() { return root + "/calls.log"; }
std::string DisplayLog() { return root + "/display.log"; }
// The port file sits under TEMP, which Install points at root/tmp.
std::string PortFile() { return root + "/tmp/promoter.NamedPipe"; }

DataKey Key(const char *instrument, const char *virtualInstrument) {
  return dbGetDataKey("SPACE", "M1", "E1", instrument, virtualInstrument);
}

zolk::fixtures::CatalogueEntry Row(const char *virtualName, int beginYear, int beginDay,
                                   long beginMsec, int endYear, int endDay, long endMsec,
                                   bool description) {
  return zolk::fixtures::SpanEntry(virtualName, {beginYear, beginDay, beginMsec},
                                   {endYear, endDay, endMsec},
                                   zolk::fixtures::CatalogueKind(description));
}

void WriteCatalogue(DataKey key, const std::vector<zolk::fixtures::CatalogueEntry> &rows) {
  std::string stem = dbFilename(key);
  // The catalogue's directory may not exist yet, so it is made before the pair of files is
  // written.
  fs::create_directories(fs::path(stem).parent_path());
  zolk::fixtures::WriteCataloguePair(stem, rows);
}

void RemoveCatalogue(DataKey key) {
  std::string stem = dbFilename(key);
  // fs::remove answers false without throwing for a file that is absent, so a missing part is
  // skipped.
  for (const char *suffix : {".HD.DBF", ".HD.NDX", ".I.DBF", ".I.NDX"}) fs::remove(stem + suffix);
}

std::unique_ptr<Promote> Job(const std::vector<DataKey> &keys, const char *name) {
  // The times are year, day of year, hour, minute, second and a last field, giving 2004 day 5 from
  // 01:30 to 01:45.
  std::unique_ptr<Promote> job(new Promote(name, 1));
  job->SetXStatus(0);
  job->SetBTime(2004, 5, 1, 30, 0, 0);
  job->SetETime(2004, 5, 1, 45, 0, 0);
  for (DataKey key : keys) job->AddSource(key);
  return job;
}

void Reset() {
  for (const std::string &dir : {Archive(), KeboDir()}) {
    // Removing a directory and then making it again leaves it empty but present.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  fs::remove(CallLog());
  fs::remove(DisplayLog());
  fs::remove(root + "/pwned");
  for (const char *var : {"GULVANE_FAIL_SERVERS", "GULVANE_HALF_FAIL_SERVERS", "GULVANE_STORE",
                          "OSTREL_FAIL_SERVERS", "OSTREL_ROWS"})
    unsetenv(var);
}

long Msec(int hour, int minute, int second) {
  // The sum is computed in long; for example, Msec(1, 40) = 3600000 + 2400000 = 6000000.
  return hour * 3600000L + minute * 60000L + second * 1000L;
}

}  // namespace promotetest
