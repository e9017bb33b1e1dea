// The bundled sample installation converted end to end, as scripts/run.sh converts it, over each
// catalogue back end: the dBase catalogue files, the SQLite file data/zolk.db3 and the local
// MariaDB test server's catalogue "zolk" (written here: this test holds zolk_mariadb_local).
// Every job gives byte-identical products on the three (creation time masked), converts its
// whole day with the off-line files fetched through Gulvane and removed afterwards, and its
// products pass the third-party readers; the catalogue's own rows are trusted, so no job asks a
// remote catalogue for rows (over SQLite the sources' fetch server, localhost, is a MySQL socket
// that takes connections and never answers, and none is made). A range without data finds nothing
// through the catalogue fetch program Ostrel, which answers only what the store holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>

#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tools/fixtures/mariadb_test_server.h"
#include "tools/fixtures/sample_installation.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

// A job of the sample, the rows of its day and the files it fetches.
struct SampleJob {
  std::string name;
  std::string base;
  size_t rows;
  std::vector<std::string> fetched;
};

// A record a minute: ELEC 4 SENSOR rows and one SCAN row; IONS 2 SENSOR rows with their
// CALIBRATION rows and 3 MODE DATA rows; PAD 2 SENSOR rows with their PITCH ANGLE rows.
const SampleJob kJobs[] = {
    {"elec",
     "ELEC20040070000E_FLUS01",
     1440 * 5,
     {"ELEC20040071200H", "ELEC20040071200D", "ELEC20040071800H", "ELEC20040071800D"}},
    {"ions", "IONS20040070000I_FLUS01", 1440 * 7, {}},
    {"pitch",
     "PAD20040070000PADS01",
     1440 * 4,
     {"MAG20040010000I", "MAG20040070000H", "MAG20040070000D"}},
};

// The ORMAK_DB_TYPE values of the back ends ("" is the dBase catalogue).
const char *const kBackEnds[] = {"", "SQLite", "MySQL"};

class SampleConversions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sample_ = new SampleSetup;
    std::string problem;
    MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, &problem);
    if (connection == nullptr) {
      mysqlProblem_ = new std::string(problem);
      return;
    }
    WriteMySqlCatalogue(connection, sample_->catalogue());
    mysql_close(connection);
  }
  static void TearDownTestSuite() {
    delete sample_;
    delete mysqlProblem_;
  }

  static fs::path Home() { return sample_->Home(); }
  static fs::path Work() { return Home() / "work"; }

  // Converts a job of the sample with the back end, as scripts/run.sh does; extra arguments
  // follow the job's name; the environment is changed by env besides.
  static RunResult Convert(const std::string &job, const std::string &backEnd,
                           const std::vector<std::string> &extra = {},
                           const RunEnvironment &env = {}) {
    for (const auto &entry : fs::directory_iterator(Work()))
      if (entry.path().extension() != ".Z2P") fs::remove(entry);
    std::vector<std::string> arguments = {"-FName", job};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    RunEnvironment environment = sample_->Environment(backEnd);
    for (const auto &[name, value] : env) environment[name] = value;
    return RunProgram(Work(), sample_->root(), arguments, environment);
  }

  static SampleSetup *sample_;
  static std::string *mysqlProblem_;
};

SampleSetup *SampleConversions::sample_ = nullptr;
std::string *SampleConversions::mysqlProblem_ = nullptr;

// A Unix socket that takes connections and never answers, like a catalogue server that hangs;
// it counts the connections made to it.
class SilentSocket {
 public:
  explicit SilentSocket(const fs::path &path) : path_(path) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(fd_, 64) != 0)
      problem_ = std::string("no silent socket at ") + path.string() + ": " + std::strerror(errno);
  }
  ~SilentSocket() {
    if (fd_ >= 0) close(fd_);
    fs::remove(path_);
  }
  SilentSocket(const SilentSocket &) = delete;
  SilentSocket &operator=(const SilentSocket &) = delete;

  const std::string &problem() const { return problem_; }
  // The connections made to it since the last call.
  int Connections() {
    int count = 0;
    for (int connection; (connection = accept(fd_, nullptr, nullptr)) >= 0; ++count)
      close(connection);
    return count;
  }

 private:
  fs::path path_;
  int fd_ = -1;
  std::string problem_;
};

// The files of the sample's archive directories.
std::vector<std::string> ArchivedFiles(const fs::path &home) {
  std::vector<std::string> names;
  for (const auto &entry : fs::recursive_directory_iterator(home / "data" / "archive"))
    if (entry.is_regular_file()) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The files a run fetched, in the order of its "Promoting <file> from <server>..." lines.
std::vector<std::string> Fetched(const std::string &out) {
  static const std::regex promoting("Promoting (\\S+) from localhost\\.\\.\\.");
  std::vector<std::string> files;
  for (std::sregex_iterator m(out.begin(), out.end(), promoting), end; m != end; ++m)
    files.push_back((*m)[1]);
  return files;
}

TEST_F(SampleConversions, EveryJobGivesTheSameProductsOnEveryCatalogue) {
  ASSERT_EQ(mysqlProblem_, nullptr) << *mysqlProblem_;
  const fs::path silentPath = sample_->root() / "silent.sock";
  SilentSocket silent(silentPath);
  ASSERT_EQ(silent.problem(), "");
  const std::vector<std::string> archived = ArchivedFiles(Home());
  for (const SampleJob &job : kJobs) {
    std::string firstTable, firstLabel;
    for (const char *backEnd : kBackEnds) {
      SCOPED_TRACE(job.name + " on " + (*backEnd ? backEnd : "dBase"));
      RunEnvironment silentServer;
      if (std::string(backEnd) == "SQLite") silentServer["MYSQL_UNIX_PORT"] = silentPath.string();
      const RunResult run = Convert(job.name, backEnd, {}, silentServer);
      ASSERT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ(silent.Connections(), 0) << "a remote catalogue was asked";
      EXPECT_EQ((run.out + run.err).find("Mirror"), std::string::npos) << run.out << run.err;
      EXPECT_NE(run.out.find("The file " + job.base + ".CSV has been generated.\n"),
                std::string::npos)
          << run.out;
      EXPECT_EQ(Fetched(run.out), job.fetched) << run.out;
      EXPECT_EQ(ArchivedFiles(Home()), archived);  // what was fetched is removed again
      const std::string table = FileText(Work() / (job.base + ".CSV"));
      const std::string label = MaskCreationTime(FileText(Work() / (job.base + ".LBL")));
      const std::vector<std::string> rows = TableRows(table);
      ASSERT_EQ(rows.size(), job.rows);
      EXPECT_EQ(RowFields(rows.back()).at(0), "2004-007T23:59:00.000");
      EXPECT_EQ(LabelValues(label, "FILE_RECORDS"),
                std::vector<std::string>{std::to_string(job.rows)});
      if (firstTable.empty()) {  // the others are the same bytes
        EXPECT_EQ(ThirdPartyCheck(Work(), job.base, sample_->root()), "");
        firstTable = table;
        firstLabel = label;
        continue;
      }
      EXPECT_TRUE(table == firstTable) << "the table differs from the dBase catalogue's";
      EXPECT_EQ(label, firstLabel);
    }
  }
}

// A range that ends exactly where an off-line file begins (a whole hour, as users type it): the
// reader reads the record that begins at the stop time, so every catalogue lists that file for
// fetching, and the three give the same product.
TEST_F(SampleConversions, ARangeEndingAtAFilesBeginGivesTheSameProductOnEveryCatalogue) {
  ASSERT_EQ(mysqlProblem_, nullptr) << *mysqlProblem_;
  const std::vector<std::string> archived = ArchivedFiles(Home());
  std::string firstTable, firstLabel;
  for (const char *backEnd : kBackEnds) {
    SCOPED_TRACE(*backEnd ? backEnd : "dBase");
    const RunResult run = Convert("elec", backEnd, {"-ETime", "2004/007:12:00:00"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(Fetched(run.out), (std::vector<std::string>{"ELEC20040071200H", "ELEC20040071200D"}))
        << run.out;
    EXPECT_EQ(ArchivedFiles(Home()), archived);
    const std::string table = FileText(Work() / "ELEC20040070000E_FLUS01.CSV");
    const std::string label = MaskCreationTime(FileText(Work() / "ELEC20040070000E_FLUS01.LBL"));
    ASSERT_FALSE(table.empty());
    if (firstTable.empty()) {
      firstTable = table;
      firstLabel = label;
      continue;
    }
    EXPECT_TRUE(table == firstTable) << "the table differs from the dBase catalogue's";
    EXPECT_EQ(label, firstLabel);
  }
}

// A day the sample holds no data of: the catalogue fetch program finds nothing in the store and
// adds nothing, so the conversion ends with the catalogue's answer of no data (never with a
// failed promotion of a file that does not exist), and the catalogue stays as it was.
TEST_F(SampleConversions, ARangeWithoutDataFindsNoneAndLeavesTheCatalogueAlone) {
  const fs::path catalogue =
      Home() / "data" / "catalogue" / "DEMO" / "ORBITER" / "PLASMA" / "Database" / "ESA.HD.DBF";
  const std::string before = FileText(catalogue);
  ASSERT_FALSE(before.empty());
  for (const char *backEnd : {"", "SQLite"}) {
    SCOPED_TRACE(*backEnd ? backEnd : "dBase");
    const RunResult run =
        Convert("elec", backEnd, {"-BTime", "2004/010:00:00:00", "-ETime", "2004/010:01:00:00"});
    EXPECT_NE(run.out.find("Database code : No data found in database."), std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(run.out.find("promotion"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(Work() / "ELEC20040100000E_FLUS01.CSV"));
    EXPECT_EQ(FileText(catalogue), before);
  }
}

}  // namespace
}  // namespace e2e
