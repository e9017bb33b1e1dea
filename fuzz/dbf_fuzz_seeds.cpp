// Writes the seed corpus of the dBase fuzz targets into the directory named by the last
// argument: well-formed table/index pairs joined as dbf_fuzz_input.h describes. "catalogue"
// writes catalogue pairs only; "table" adds tables of every field type.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/dbf_fuzz_input.h"
#include "tools/fixtures/dbf_writer.h"
#include "tools/fixtures/test_installation_writer.h"

namespace {

namespace fixtures = zolk::fixtures;

// Builds one catalogue entry from begin and end (year, day, millisecond) triples, with the flag
// choosing the kind through CatalogueKind. Every entry gets the same size, archive label and
// archive date, so entries differ only in name, span and kind.
fixtures::CatalogueEntry Entry(const char *name, int beginYear, int beginDay, long beginMsec,
                               int endYear, int endDay, long endMsec, bool description) {
  fixtures::CatalogueEntry entry =
      fixtures::SpanEntry(name, {beginYear, beginDay, beginMsec}, {endYear, endDay, endMsec},
                          fixtures::CatalogueKind(description));
  entry.size = 1024;
  entry.archiveLabel = "ARCHIVE1";
  entry.archiveDate = "20040108";
  return entry;
}

// Catalogues of neighbouring, gapped and foreign entries around 2004 day 7.
std::vector<std::vector<fixtures::CatalogueEntry>> Catalogues() {
  // There are four catalogues. The first holds a single entry. The second mixes spans that meet at
  // day boundaries, another name, a span after a one-day gap, a longer name running to 86399999
  // (the last millisecond of a day), and a description entry across the year. The third holds only
  // names other than ABC. The fourth is empty.
  return {
      {Entry("ABC", 2004, 7, 47100000, 2004, 7, 50700000, false)},
      {Entry("ABC", 2004, 6, 0, 2004, 7, 0, false), Entry("ABC", 2004, 7, 0, 2004, 8, 0, false),
       Entry("ABD", 2004, 7, 0, 2004, 7, 3600000, false),
       Entry("ABC", 2004, 9, 0, 2004, 10, 0, false),
       Entry("ABCDEFGH", 2004, 7, 47100000, 2004, 7, 86399999, false),
       Entry("ABC", 2004, 1, 0, 2004, 366, 0, true)},
      {Entry("ABB", 2003, 1, 0, 2003, 2, 0, false), Entry("ABD", 2005, 1, 0, 2005, 2, 0, false)},
      {},
  };
}

// Reads the fixture files back as bytes and joins them behind the 4-byte table length, so that
// SplitInput returns the same pair. A file that cannot be read joins as empty. The result is false
// only when the seed file cannot be written.
bool WriteSeed(const std::string &directory, const std::string &name, const std::string &table,
               const std::string &index) {
  return dbffuzz::WriteBytes(directory + "/" + name, dbffuzz::JoinInput(dbffuzz::ReadBytes(table),
                                                                        dbffuzz::ReadBytes(index)));
}

bool WriteCatalogueSeeds(const std::string &corpus) {
  // Fixtures go under the process's private directory, which is removed at exit, so only the
  // joined seeds land in the corpus.
  const std::string scratch = dbffuzz::PrivateDirectory() + "/catalogue";
  int n = 0;
  bool ok = true;
  for (const auto &entries : Catalogues()) {
    // Every catalogue overwrites the same scratch files, so each pair must be joined before the
    // next iteration rewrites them.
    fixtures::WriteCataloguePair(scratch, entries);
    // Each catalogue yields two seeds, catalogue<n>.HD and catalogue<n>.I, from scratch plus the
    // kind plus .DBF and .NDX.
    for (const char *kind : {".HD", ".I"})
      ok &= WriteSeed(corpus, "catalogue" + std::to_string(n) + kind, scratch + kind + ".DBF",
                      scratch + kind + ".NDX");
    ++n;
  }
  return ok;
}

// A table of every field type with an index over two of its columns.
bool WriteTableSeeds(const std::string &corpus) {
  const std::string table = dbffuzz::PrivateDirectory() + "/T.DBF";
  const std::string index = dbffuzz::PrivateDirectory() + "/T.NDX";
  // There is one column each of type letters C, D, L and M, and two of N whose last value differs
  // (0 and 2).
  const std::vector<fixtures::DbfColumn> columns = {{"NAME", 'C', 8, 0}, {"COUNT", 'N', 6, 0},
                                                    {"RATE", 'N', 8, 2}, {"WHEN", 'D', 8, 0},
                                                    {"FLAG", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
  // The rows hold a repeated NAME, negative numbers, exponent text, an empty date, the logical "?"
  // and an all-empty row.
  const std::vector<fixtures::DbfRow> rows = {{"ALPHA", "2004", "12.50", "20040107", "T", ""},
                                              {"BETA", "-7", "-0.25", "19991231", "F", ""},
                                              {"ALPHA", "99999", "1e3", "", "?", ""},
                                              {"", "", "", "", "", ""}};
  // The index is built over NAME and COUNT.
  fixtures::WriteIndexedTable(table, index, columns, rows, {"NAME", "COUNT"});
  bool ok = WriteSeed(corpus, "typed", table, index);
  // This reuses the same paths, so it must run after the first seed is joined. It writes no rows
  // and an index over NAME only.
  fixtures::WriteIndexedTable(table, index, columns, {}, {"NAME"});
  ok &= WriteSeed(corpus, "typed_empty", table, index);
  return ok;
}

}  // namespace

// Any argument count but two arguments ends with usage and exit code 2.
int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dbf_fuzz_seeds catalogue|table <corpus directory>\n");
    return 2;
  }
  const std::string what = argv[1];
  const std::string corpus = argv[2];
  try {
    // Catalogue seeds are always written; only "table" adds the typed seeds, and any other first
    // argument behaves like "catalogue".
    bool ok = WriteCatalogueSeeds(corpus);
    if (what == "table") ok &= WriteTableSeeds(corpus);
    return ok ? 0 : 1;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "dbf_fuzz_seeds: %s\n", error.what());
    return 1;
  }
}
