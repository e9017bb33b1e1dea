// Writes the seed corpus of the SQLite catalogue fuzz target: catalogues as the SQL catalogue
// writer would fill them (the key of SPACE/M1/E1/INS/ABC, hourly header/data and description
// entries), one with every cell NULL, and one with texts and reals in the number columns.
//   sql_catalogue_fuzz_seeds <directory>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "fuzz/sql_catalogue_fuzz.h"
#include "tools/fixtures/config_writer.h"

namespace {

using namespace sqlfuzz;

DataKey AbcKey() {
  DataKeyFields fields = {1, 1, 1, 1, 1};
  DataKey key = 0;
  fields_to_key(&fields, &key);
  return key;
}

Row Hierarchy(DataKey key) {
  return {HIERARCHY,
          {Integer(key), Text("SPACE"), Text("M1"), Text("E1"), Text("INS"), Text("ABC")}};
}

Row Entry(Table table, DataKey key, int day, int hour) {
  const int64_t begin = int64_t(hour) * 3600000;
  return {table,
          {Integer(key), Integer(2004), Integer(day), Integer(begin), Integer(2004), Integer(day),
           Integer(begin + 3599999), Integer(1024), Text("LABEL"), Text("2004-01-01")}};
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
    return 2;
  }
  const DataKey key = AbcKey();
  std::vector<Row> written = {Hierarchy(key), Entry(HD_ENTRIES, key, 10, 0),
                              Entry(HD_ENTRIES, key, 10, 1), Entry(M_ENTRIES, key, 10, 0)};
  std::vector<Row> nulls = {{HIERARCHY, std::vector<Cell>(6)}, {HD_ENTRIES, std::vector<Cell>(10)}};
  Row odd = Entry(HD_ENTRIES, key, 10, 0);
  odd.cells[1] = Text("2004");
  odd.cells[3].type = CELL_REAL;
  odd.cells[3].real = 1.5e300;
  Row blob = Hierarchy(777);
  blob.cells[5].type = CELL_BLOB;
  const std::vector<std::vector<Row>> seeds = {written, nulls, {Hierarchy(key), odd}, {blob}};
  int n = 0;
  for (const auto &rows : seeds) {
    zolk::fixtures::WriteTextFile(std::string(argv[1]) + "/seed" + std::to_string(n++),
                                  Encode(rows));
  }
  return 0;
}
