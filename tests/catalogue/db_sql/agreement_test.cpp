// One entry list, three catalogues: the dBase files, the SQLite file and the MySQL database
// written from it answer the same files for the same requests, and the same first description
// times, whatever order the SQL tables keep their rows in (tables without keys holding the
// rows in time order, latest first or shuffled).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/db/db.h"
#include "tests/catalogue/db/test_installation.h"
#include "tests/catalogue/db_sql/sql_test_support.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using sqltest::Engine;
using testinst::Msec;

const int ABB = 1, ABC = 2, ABD = 3;

// The usual entries of INS and a second description, on day 8.
std::vector<zolk::fixtures::CatalogueEntry> Entries() {
  std::vector<zolk::fixtures::CatalogueEntry> entries = testinst::InsDayEntries();
  entries.push_back(testinst::InsEntry(ABC, 8, Msec(1, 0), 8, Msec(23, 0), true));
  return entries;
}

// The SQL catalogues of entries: the tables with their keys, and tables without keys whose
// rows are stored in time order, latest first and shuffled; with what each is.
std::vector<std::pair<std::string, zolk::fixtures::SqlCatalogue>> SqlCatalogues(
    const std::vector<zolk::fixtures::CatalogueEntry> &entries) {
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = sqltest::InstallationHierarchy();
  catalogue.entries = entries;
  std::vector<std::pair<std::string, zolk::fixtures::SqlCatalogue>> catalogues = {
      {"keyed", catalogue}};
  for (const auto &order : zolk::fixtures::KeylessEntryOrders(catalogue))
    catalogues.push_back({"keyless, " + order.first, order.second});
  return catalogues;
}

struct Request {
  int virtualNumber;
  int beginDay;
  long beginMsec;
  int endDay;
  long endMsec;
  DbFileType type;
  const char *extension;
};

// What a back end answers for a request: status, path and (for pairs) data path.
std::string Answer(const Request &r) {
  char path[DB_PATH_SIZE] = "", dataPath[DB_PATH_SIZE] = "";
  const int status = dbZOLKGetFile(
      testinst::InsKey(r.virtualNumber), 2004, r.beginDay, static_cast<int>(r.beginMsec), 2004,
      r.endDay, static_cast<int>(r.endMsec), r.type, r.extension, path, dataPath);
  std::string answer = std::to_string(status);
  if (status == 1)
    answer += std::string(" ") + path + (r.type == _H_AND_D_ ? std::string(" ") + dataPath : "");
  return answer;
}

TEST(CatalogueAgreement, TheSameEntriesAnswerTheSameFilesInEveryBackEnd) {
  sqltest::Install();
  zolk::fixtures::ScopedEnv userData("USER_DATA", "/users/own");
  const std::vector<Request> requests = {
      {ABC, 7, Msec(13, 30), 7, Msec(13, 40), _H_AND_D_, ""},
      {ABC, 7, Msec(14, 0), 7, Msec(14, 10), _H_AND_D_, ""},
      {ABC, 7, Msec(13, 50), 7, Msec(14, 10), _H_, ""},
      {ABC, 8, Msec(8, 0), 8, Msec(9, 0), _D_, ""},
      {ABC, 8, Msec(13, 0), 8, Msec(14, 0), _H_AND_D_, "X"},
      {ABC, 7, Msec(12, 0), 7, Msec(13, 5, 10), _H_, ""},
      {ABC, 7, Msec(12, 0), 7, Msec(13, 0), _H_, ""},
      {ABC, 7, Msec(15, 10), 7, Msec(15, 20), _H_AND_D_, ""},
      {ABC, 7, Msec(15, 10), 7, Msec(15, 40), _H_AND_D_, "YZ"},
      {ABD, 7, Msec(15, 10), 7, Msec(15, 20), _H_AND_D_, ""},
      {ABB, 6, 0, 6, Msec(1, 0), _H_, "A"},
      {ABC, 7, Msec(14, 0), 7, Msec(14, 0), _I_, ""},
      {ABC, 8, Msec(2, 0), 8, Msec(3, 0), _I_, "A"},
      {ABC, 9, Msec(1, 0), 9, Msec(2, 0), _I_, ""},
      {ABC, 9, 0, 9, Msec(1, 0), _H_AND_D_, ""},
      // Spans that several entries serve: the earliest of them answers.
      {ABC, 7, Msec(12, 0), 7, Msec(16, 0), _H_AND_D_, ""},
      {ABC, 7, Msec(14, 30), 8, Msec(7, 0), _H_, ""},
      {ABC, 7, Msec(13, 0), 8, Msec(23, 0), _I_, ""},
  };

  testinst::WriteInsCatalogue(Entries());
  sqltest::UseDBase();
  std::vector<std::string> dBase;
  for (const Request &r : requests) dBase.push_back(Answer(r));

  for (const auto &[what, catalogue] : SqlCatalogues(Entries())) {
    for (Engine engine : {Engine::SQLite, Engine::MySQL}) {
      ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
      for (size_t i = 0; i < requests.size(); i++)
        EXPECT_EQ(Answer(requests[i]), dBase[i])
            << sqltest::EngineName(engine) << ", " << what << ", request " << i;
    }
  }
  sqltest::UseDBase();
  testinst::RemoveInsCatalogue();
  // The answers are files, not only agreement on failures.
  EXPECT_EQ(dBase[0], "1 " + testinst::InsPostPath() + "/ABC20040071305H " +
                          testinst::InsPostPath() + "/ABC20040071305D");
  EXPECT_EQ(dBase[4], "1 /users/own/ABC20040080600HX /users/own/ABC20040080600DX");
}

// The first description time of every virtual instrument, as each back end answers it.
std::vector<std::string> FirstDescriptionTimes() {
  std::vector<std::string> answers;
  for (int virtualNumber : {ABB, ABC, ABD}) {
    short year = 0, day = 0;
    int msec = 0;
    const int status = get_first_mube_times(testinst::InsKey(virtualNumber), &year, &day, &msec);
    answers.push_back(std::to_string(status) +
                      (status == 1 ? " " + std::to_string(year) + " " + std::to_string(day) + " " +
                                         std::to_string(msec)
                                   : ""));
  }
  return answers;
}

TEST(CatalogueAgreement, TheSameEntriesAnswerTheSameFirstDescriptionTimes) {
  sqltest::Install();
  testinst::WriteInsCatalogue(Entries());
  sqltest::UseDBase();
  const std::vector<std::string> dBase = FirstDescriptionTimes();
  const std::vector<std::string> expected = {"-1", "1 2004 7 " + std::to_string(Msec(13, 0)), "-1"};
  EXPECT_EQ(dBase, expected);

  for (const auto &[what, catalogue] : SqlCatalogues(Entries())) {
    for (Engine engine : {Engine::SQLite, Engine::MySQL}) {
      ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
      EXPECT_EQ(FirstDescriptionTimes(), dBase) << sqltest::EngineName(engine) << ", " << what;
    }
  }
  sqltest::UseDBase();
  testinst::RemoveInsCatalogue();
}

}  // namespace
