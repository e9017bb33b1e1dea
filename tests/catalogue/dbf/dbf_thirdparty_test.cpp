// Cross-check with independent dBase implementations: a table written by GDAL is read right by
// this library, and catalogue tables written by the fixture writer are read right by the Python
// dbfread package and by GDAL's ogrinfo.
#include "catalogue/dbf/dbf.h"
#include "tests/catalogue/dbf/dbf_test_support.h"
#include "tools/fixtures/dbf_writer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using dbftest::TempDir;

namespace {

// A fixed interpreter path, so the dbfread check and the script run use the same Python.
const char *const kSystemPython = "/usr/bin/python3";

// Runs a command line through the shell; answers its standard output, and its exit status in
// status.
std::string RunCommand(const std::string &command, int *status) {
  std::string output;
  // popen runs the command through the shell; a pipe that cannot be opened answers status -1 and
  // empty output.
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *status = -1;
    return output;
  }
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  int result = pclose(pipe);
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

bool ToolOnPath(const std::string &tool) {
  int status = 0;
  // command -v finds the tool through the shell; its output is thrown away and only exit status 0
  // counts.
  RunCommand("command -v " + tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

bool PythonHasDbfread() {
  // Skips the import check when the interpreter is missing or not executable.
  if (access(kSystemPython, X_OK) != 0) return false;
  int status = 0;
  RunCommand(std::string(kSystemPython) + " -c 'import dbfread' 2>/dev/null", &status);
  return status == 0;
}

// Single-quotes a path for the shell.
std::string Quoted(const std::string &text) {
  std::string quoted = "'";
  // Each single quote becomes '\'' (close, escaped quote, reopen), so a'b becomes 'a'\''b' and the
  // shell passes it as one word.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Three header-and-data entries, which the writer puts in CAT.HD.DBF, and one description entry,
// which it puts in CAT.I.DBF; day 300, day 301 and millisecond 86399999 test the widest values of
// their fields.
std::vector<zolk::fixtures::CatalogueEntry> SampleEntries() {
  using zolk::fixtures::CatalogueEntry;
  using zolk::fixtures::CatalogueFileKind;
  return {
      {1, "ABC", 2004, 7, 1305, 2004, 7, 86399999, CatalogueFileKind::HeaderAndData, 4096,
       "ARCH0001", "20040108"},
      {1, "ABC", 2004, 6, 0, 2004, 7, 1304, CatalogueFileKind::HeaderAndData, 10, "", ""},
      {2, "XY", 999, 300, 5, 999, 301, 0, CatalogueFileKind::HeaderAndData, 0, "L", ""},
      {1, "ABC", 2003, 1, 0, 2004, 1, 0, CatalogueFileKind::Description, 77, "M", "20030101"},
  };
}

}  // namespace

TEST(DbfThirdParty, ReadsATableWrittenByGdal) {
  if (!ToolOnPath("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (Debian package gdal-bin) is not installed";
  TempDir dir;
  // GDAL takes the column types and widths from the .csvt file beside the CSV.
  dbftest::WriteBytes(dir.file("in.csv"),
                      "NAME,YEAR,PRICE\nABC,2004,12.5\nDEFGH,-17,-3.25\nvwxyz,0,1000.01\n");
  dbftest::WriteBytes(dir.file("in.csvt"), "\"String(8)\",\"Integer(4)\",\"Real(8.2)\"\n");
  int status = 0;
  // Output goes to stdout so that a failing conversion's text does not reach the test's stderr.
  RunCommand("ogr2ogr -f 'ESRI Shapefile' " + Quoted(dir.file("out")) + " " +
                 Quoted(dir.file("in.csv")) + " 2>&1",
             &status);
  ASSERT_EQ(status, 0);

  int t = 0;
  // ogr2ogr names the .dbf after the input layer, in.csv.
  ASSERT_EQ(OpenDbf(&t, dir.file("out/in.dbf").c_str(), O_RDONLY), 1) << dbf_msg();
  EXPECT_EQ(dbfHandle(t)->recordCount, 3u);
  struct Row {
    const char *name;
    long year;
    double price;
  } rows[] = {{"ABC", 2004, 12.5}, {"DEFGH", -17, -3.25}, {"vwxyz", 0, 1000.01}};
  for (long r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(GoTo(t, r + 1), 1);
    char name[16];
    long year = -1;
    double price = 0;
    // The lower-case name works because lookup ignores case.
    ASSERT_EQ(FieldGetN(t, "name", name, sizeof name), 1);
    // The name is padded to its field width, so rtrim is needed before comparing.
    EXPECT_STREQ(rtrim(name), rows[r].name);
    ASSERT_EQ(FieldGetN(t, "YEAR", &year), 1);
    EXPECT_EQ(year, rows[r].year);
    ASSERT_EQ(FieldGetN(t, "PRICE", &price), 1);
    EXPECT_DOUBLE_EQ(price, rows[r].price);
  }
  EXPECT_EQ(CloseDbf(t), 1);
}

TEST(DbfThirdParty, DbfreadReadsTheFixtureCatalogue) {
  if (!PythonHasDbfread())
    GTEST_SKIP() << kSystemPython << " with dbfread (Debian package python3-dbfread) is not "
                 << "installed";
  TempDir dir;
  zolk::fixtures::WriteCataloguePair(dir.file("CAT"), SampleEntries());
  // strict decoding makes any byte that cannot be decoded fail the script; the first line lists
  // each field's name, type, length and decimals, then one line per record follows.
  const char *script =
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"
      "print(' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count)"
      " for f in t.fields))\n"
      "for r in t:\n"
      "    print('|'.join(str(r[f.name]) for f in t.fields))\n";
  dbftest::WriteBytes(dir.file("read.py"), script);
  int status = 0;
  std::string hd = RunCommand(std::string(kSystemPython) + " " + Quoted(dir.file("read.py")) + " " +
                                  Quoted(dir.file("CAT.HD.DBF")),
                              &status);
  ASSERT_EQ(status, 0) << hd;
  // An empty archive name reads as an empty string, but an empty date reads as None.
  EXPECT_EQ(hd,
            "V_INST:C:8:0 B_YR:N:4:0 B_DAY:N:3:0 B_MSEC:N:8:0 E_YR:N:4:0 E_DAY:N:3:0 "
            "E_MSEC:N:8:0 SIZE:N:10:0 ARCHIVE:C:16:0 ARC_DATE:D:8:0\n"
            "ABC|2004|7|1305|2004|7|86399999|4096|ARCH0001|2004-01-08\n"
            "ABC|2004|6|0|2004|7|1304|10||None\n"
            "XY|999|300|5|999|301|0|0|L|None\n");
  std::string i = RunCommand(std::string(kSystemPython) + " " + Quoted(dir.file("read.py")) + " " +
                                 Quoted(dir.file("CAT.I.DBF")),
                             &status);
  ASSERT_EQ(status, 0) << i;
  // Only the description entry's row is checked in CAT.I.DBF, wherever it appears in the output.
  EXPECT_NE(i.find("\nABC|2003|1|0|2004|1|0|77|M|2003-01-01\n"), std::string::npos) << i;
}

TEST(DbfThirdParty, OgrinfoReadsTheFixtureCatalogue) {
  if (!ToolOnPath("ogrinfo")) GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) is not installed";
  TempDir dir;
  zolk::fixtures::WriteCataloguePair(dir.file("CAT"), SampleEntries());
  int status = 0;
  // -ro opens the file read-only and -al prints every feature of every layer.
  std::string out =
      RunCommand("ogrinfo -ro -al " + Quoted(dir.file("CAT.HD.DBF")) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Feature Count: 3"), std::string::npos) << out;
  EXPECT_NE(out.find("V_INST (String) = ABC"), std::string::npos) << out;
  EXPECT_NE(out.find("E_MSEC (Integer) = 86399999"), std::string::npos) << out;
  EXPECT_NE(out.find("B_YR (Integer) = 999"), std::string::npos) << out;
  EXPECT_NE(out.find("ARC_DATE (Date) = 2004/01/08"), std::string::npos) << out;
}

TEST(DbfThirdParty, FixtureCatalogueIndexFindsEveryEntry) {
  TempDir dir;
  std::vector<zolk::fixtures::CatalogueEntry> entries = SampleEntries();
  zolk::fixtures::WriteCataloguePair(dir.file("CAT"), entries);
  int t = 0, x = 0;
  ASSERT_EQ(OpenDbf(&t, dir.file("CAT.HD.DBF").c_str(), O_RDONLY), 1) << dbf_msg();
  ASSERT_EQ(OpenNdx(t, dir.file("CAT.HD.NDX").c_str(), &x), 1) << dbf_msg();
  // The key is V_INST, B_YR, B_DAY and B_MSEC at their widths 8+4+3+8 = 23, as the CatalogueKey
  // example "ABC     2004  7    1305" shows.
  EXPECT_EQ(ndxHandle(t, x)->keyLength, 23u);
  for (const zolk::fixtures::CatalogueEntry &e : entries) {
    // Description entries live in CAT.I.DBF, so this index does not hold them.
    if (e.kind != zolk::fixtures::CatalogueFileKind::HeaderAndData) continue;
    std::string key =
        zolk::fixtures::CatalogueKey(e.virtualName, e.begin.year, e.begin.day, e.begin.msec);
    SCOPED_TRACE(key);
    // A hit positions the table on the matching record, so the field reads below come from it.
    ASSERT_EQ(dbFind(t, x, key.c_str(), 0), DBF_FOUND);
    char name[9];
    int day = 0;
    long msec = 0;
    ASSERT_EQ(FieldGetN(t, "V_INST", name, sizeof name), 1);
    EXPECT_EQ(std::string(rtrim(name)), e.virtualName);
    ASSERT_EQ(FieldGetN(t, "B_DAY", &day), 1);
    EXPECT_EQ(day, e.begin.day);
    ASSERT_EQ(FieldGetN(t, "E_MSEC", &msec), 1);
    EXPECT_EQ(msec, e.end.msec);
  }
  EXPECT_EQ(zolk::fixtures::CatalogueKey("ABC", 2004, 7, 1305), "ABC     2004  7    1305");
  EXPECT_EQ(CloseNdx(t, x), 1);
  EXPECT_EQ(CloseDbf(t), 1);
}
