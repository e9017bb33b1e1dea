// Scanning, parsing and flattening of KEBO and text-format MUBE files: what cells a snippet
// yields, what the reporters print, and the limits of the parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desc/desc_parse.h"
#include "desc/desc_store.h"
#include "tests/desc/desc_test_support.h"
#include "tools/fixtures/config_writer.h"

namespace {

using desc_test::RenderStore;
using desc_test::TempDir;
using zolk::fixtures::WriteTextFile;

// One parse as the tests see it: the status DescParseStream answers, the flattened cells as
// RenderStore renders them, and whatever the reporters printed to standard output.
struct ParseOutcome {
  int status = 0;
  std::vector<std::string> cells;
  std::string stdout_text;
};

// Parses the file at path in the language and flattens the tree; captures standard output.
ParseOutcome ParseFile(DescLanguageId language, const std::string &path) {
  ParseOutcome outcome;
  FILE *file = std::fopen(path.c_str(), "r");
  // This uses EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions
  // returning void. The early return then gives an empty outcome.
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return outcome;
  // Capturing starts before the parse because error reports and array-size warnings are printed to
  // standard output during it.
  testing::internal::CaptureStdout();
  DescNode *tree = nullptr;
  outcome.status = DescParseStream(language, file, path.c_str(), &tree);
  outcome.stdout_text = testing::internal::GetCapturedStdout();
  std::fclose(file);
  DescStore store;
  // The tree is flattened with an empty prefix. For a failed parse, the cases expect this walk to
  // yield no cells.
  WalkMUBETree(&store, tree, "");
  // DeleteKebo frees the tree whichever language produced it.
  DeleteKebo(tree);
  outcome.cells = RenderStore(store);
  return outcome;
}

// The file name matters: a report is printed only once per file until another file is reported, so
// callers that need a report choose a fresh name.
ParseOutcome ParseText(DescLanguageId language, const TempDir &dir, const std::string &text,
                       const std::string &name = "desc.txt") {
  WriteTextFile(dir.File(name), text);
  return ParseFile(language, dir.File(name));
}

const DescLanguageId KEBO = DESC_LANGUAGE_KEBO;
const DescLanguageId MUBE = DESC_LANGUAGE_MUBE;

// kTooBig is printed when the declared size exceeds the values given, as in a[4] = {1, 2}.
// kTooSmall is printed when there are more values than the size, and also for zero, negative and
// over-32-bit sizes.
const char kTooBig[] = "WARNING: array size does not match the number of elements (too big)!";
const char kTooSmall[] = "WARNING: array size does not match the number of elements (too small)!";

// Each case is one file: its language, its whole text, and what flattening and the reporters are
// expected to give.
struct SnippetCase {
  const char *title;
  DescLanguageId language;
  std::string text;                // the whole file
  std::vector<std::string> cells;  // flattened cells, "key kind value"
  const char *message;             // message of the report printed, or "" for none
  bool parses;                     // false: the parse fails and yields nothing
};

const std::vector<SnippetCase> &SnippetCases() {
  // The list is built once as a function-local static. Some traced results: a[3] = {1, 2, 3, 4}
  // keeps 2, 3, 4, and a[4] = {1, 2} gives 0, 0, 1, 2, so unfilled cells lead. 017 reads 15 in
  // KEBO but 17 in MUBE. In MUBE, 4294967295 and 0xFFFFFFFF both read -1, kept to 32 bits.
  static const std::vector<SnippetCase> cases = {
      {"KEBO integers convert with base detection",
       KEBO,
       "kebo v2_X {\n int a = 12;\n int b = 0x1F;\n int c = 017;\n int d = -5;\n int e = 2.5;\n}\n",
       {"v2_X.a int 12", "v2_X.b int 31", "v2_X.c int 15", "v2_X.d int -5", "v2_X.e int 2"},
       "",
       true},
      {"KEBO floats take every number form",
       KEBO,
       "KEBO v2_X { float f = 3; float g = 2.5; float h = 1e2; float i = .5; float j = 0x10;"
       " float k = -2.5E-1; }",
       {"v2_X.f float 3", "v2_X.g float 2.5", "v2_X.h float 100", "v2_X.i float 0.5",
        "v2_X.j float 16", "v2_X.k float -0.25"},
       "",
       true},
      {"KEBO numbers take the type of the last number keyword",
       KEBO,
       "kebo v2_X { float f = 1.5; char c = 65; string s = 7; int i = 1; char d = 66; }",
       {"v2_X.c char 65", "v2_X.d char 66", "v2_X.f float 1.5", "v2_X.i int 1",
        "v2_X.s string \"7\""},
       "",
       true},
      {"char values: first character, low byte, empty text",
       KEBO,
       "kebo v2_X { char a = 'A'; char b = \"Bee\"; char e = ''; int n = 321; char c = 321; }",
       {"v2_X.a char 65", "v2_X.b char 66", "v2_X.c char 65", "v2_X.e char 0", "v2_X.n int 321"},
       "",
       true},
      {"KEBO dollar comments run to the end of the line",
       KEBO,
       "$ leading comment\nkebo v2_X {\n$ int hidden = 1;\n int a = 1; $ trailing\n}\n",
       {"v2_X.a int 1"},
       "",
       true},
      {"comments across lines are skipped",
       MUBE,
       "mube M {\n/* start\n int hidden = 1;\n end */ int a = 2;\n}\n",
       {"MUBE.a int 2"},
       "",
       true},
      {"two comments on one line form one",
       MUBE,
       "mube M {\n /* x */ int hidden = 1; /* y */\n int a = 2;\n}\n",
       {"MUBE.a int 2"},
       "",
       true},
      {"strings in either quotes; a string ends at its line's end",
       KEBO,
       "kebo v2_X { string a = \"it's\"; string b = 'say \"hi\"'; string c = \"open\n"
       "; string d = \"\"; }",
       {"v2_X.a string \"it's\"", "v2_X.b string \"say \"hi\"\"", "v2_X.c string \"open\"",
        "v2_X.d string \"\""},
       "",
       true},
      {"structs nest their names into the key",
       KEBO,
       "kebo v2_X { int n = 2; struct Sensor0 { string name = \"s0\"; struct Unit1 { int id = 7; };"
       " }; }",
       {"v2_X.Sensor0.Unit1.id int 7", "v2_X.Sensor0.name string \"s0\"", "v2_X.n int 2"},
       "",
       true},
      {"arrays keep file order",
       KEBO,
       "kebo v2_X { int a[3] = {3, 1, 2}; string s[2] = {\"x\", 'y'}; char c[2] = {'a', 'b'}; }",
       {"v2_X.a int 3", "v2_X.a int 1", "v2_X.a int 2", "v2_X.s string \"x\"",
        "v2_X.s string \"y\""},
       "",
       true},
      {"an array too long keeps its last values",
       KEBO,
       "kebo v2_X { int a[3] = {1, 2, 3, 4}; }",
       {"v2_X.a int 2", "v2_X.a int 3", "v2_X.a int 4"},
       kTooSmall,
       true},
      {"an array too short fills its last cells",
       KEBO,
       "kebo v2_X { int a[4] = {1, 2}; }",
       {"v2_X.a int 0", "v2_X.a int 0", "v2_X.a int 1", "v2_X.a int 2"},
       kTooBig,
       true},
      {"unfilled string cells are empty texts",
       MUBE,
       "mube M { string s[3] = {\"a\", \"b\"}; }",
       {"MUBE.s string \"\"", "MUBE.s string \"a\"", "MUBE.s string \"b\""},
       kTooBig,
       true},
      {"sizes beyond 32 bits are refused and never wrap the element counter",
       MUBE,
       "mube M { int e[-2147483648] = {1}; int w[4294967295] = {1, 2}; int u[2147483648] = {3};"
       " float f[3000000000] = {1.5}; int a = 1; }",
       {"MUBE.a int 1"},
       kTooSmall,
       true},
      {"a negative size counts every value as one too many",
       KEBO,
       "kebo v2_X { int n[-2] = {1, 2}; int a = 1; }",
       {"v2_X.a int 1"},
       kTooSmall,
       true},
      {"a KEBO size beyond 32 bits fails the parse",
       KEBO,
       "kebo v2_X { int a = 1; int e[-5555555551] = {1}; }",
       {},
       "number too large",
       false},
      {"an integer beyond 32 bits fails the parse",
       MUBE,
       "mube M { int a = 1; int b = 4294967296; }",
       {},
       "number too large",
       false},
      {"a hexadecimal integer beyond 32 bits fails the parse",
       MUBE,
       "mube M { int a = 0x100000000; }",
       {},
       "number too large",
       false},
      {"a float beyond the float range fails the parse",
       MUBE,
       "mube M { float f = -1e39; }",
       {},
       "number too large",
       false},
      {"a KEBO float beyond the float range fails the parse",
       KEBO,
       "kebo v2_X { float f = 1.5; float g = 99999999999999999999999999999999999999999; }",
       {},
       "number too large",
       false},
      {"the largest 32-bit forms and a tiny float still read",
       MUBE,
       "mube M { int a = 4294967295; int b = -2147483648; int c = 0xFFFFFFFF; float d = 1e-50;"
       " float e = 3.4e38; }",
       {"MUBE.a int -1", "MUBE.b int -2147483648", "MUBE.c int -1", "MUBE.d float 0",
        "MUBE.e float 3.4e+38"},
       "",
       true},
      {"zero and negative sizes store nothing",
       MUBE,
       "mube M { int z[0] = {1}; int n[-2] = {1}; int a = 1; }",
       {"MUBE.a int 1"},
       kTooSmall,
       true},
      {"MUBE types numbers by their form",
       MUBE,
       "MUBE Anything { int a = 017; int b = 0x1F; float f = 3; float g = 2.5e1; int h = 2.5;"
       " float i = -.5; int j = 1e2; }",
       {"MUBE.a int 17", "MUBE.b int 31", "MUBE.f float 3", "MUBE.g float 25", "MUBE.h int 2",
        "MUBE.i float -0.5", "MUBE.j int 100"},
       "",
       true},
      {"values of another form convert to the declared type",
       MUBE,
       "mube M { int a = \"0x10\"; float f = \"2.5\"; float g = \"1e300\"; string s = 17;"
       " string t = 0.5; char c = 66.9; int i = 3e10; }",
       {"MUBE.a int 16", "MUBE.c char 66", "MUBE.f float 2.5", "MUBE.g float inf",
        "MUBE.i int 2147483647", "MUBE.s string \"17\"", "MUBE.t string \"0.5\""},
       "",
       true},
      {"MUBE float arrays; mube in lower case",
       MUBE,
       "mube M { float t[2] = {0.5, 2}; }",
       {"MUBE.t float 0.5", "MUBE.t float 2"},
       "",
       true},
      {"MUBE has no dollar comments",
       MUBE,
       "mube M {\n$ comment\n int a = 1;\n}\n",
       {},
       "syntax error",
       false},
      {"a KEBO float array fails at its size",
       KEBO,
       "kebo v2_X { float f[2] = {1.0, 2.0}; }",
       {},
       "syntax error",
       false},
      {"a KEBO array after a float keyword fails",
       KEBO,
       "kebo v2_X { float f = 1.0; string s[1] = {\"a\"}; }",
       {},
       "syntax error",
       false},
      {"a KEBO number before any number keyword is reported and lost",
       KEBO,
       "kebo v2_X { char c = 65; }",
       {},
       "65",
       false},
      {"mixed-case keywords are names",
       KEBO,
       "Kebo v2_X { int a = 1; }",
       {},
       "syntax error",
       false},
      {"a block keyword of the other language is a name",
       MUBE,
       "kebo M { int a = 1; }",
       {},
       "syntax error",
       false},
      {"a plus sign is not part of a number",
       MUBE,
       "mube M { int a = +3; }",
       {},
       "syntax error",
       false},
      {"one followed by a point is an integer and a point",
       MUBE,
       "mube M { float f = 1.; }",
       {},
       "syntax error",
       false},
      {"an upper-case X is no hexadecimal form",
       MUBE,
       "mube M { int a = 0X1F; }",
       {},
       "syntax error",
       false},
      {"a carriage return is a syntax error",
       MUBE,
       "mube M {\r\n int a = 1;\r\n}\r\n",
       {},
       "syntax error",
       false},
      {"anything after the block fails the file",
       MUBE,
       "mube M { int a = 1; } int b = 2;",
       {},
       "syntax error",
       false},
      {"an empty file fails", MUBE, "", {}, "syntax error", false},
      {"a NUL byte is no end of input",
       MUBE,
       std::string("mube M { int a = 1; }\0", 22),
       {},
       "syntax error",
       false},
  };
  // Each expected list is sorted by key, while one key's array values stay in file order. Char
  // arrays such as c[2] yield no cells at all.
  return cases;
}

TEST(DescGrammar, SnippetsFlattenToTheirCells) {
  TempDir dir;
  for (const SnippetCase &c : SnippetCases()) {
    SCOPED_TRACE(c.title);
    // A fresh name per case, so every case's first report is printed.
    std::string name = std::string("case_") + std::to_string(&c - &SnippetCases()[0]);
    ParseOutcome outcome = ParseText(c.language, dir, c.text, name);
    // A case that parses must answer DESC_PARSE_OK and one that fails must answer
    // DESC_PARSE_FAILED, whatever was printed.
    EXPECT_EQ(outcome.status, c.parses ? DESC_PARSE_OK : DESC_PARSE_FAILED);
    EXPECT_EQ(outcome.cells, c.cells);
    if (*c.message == '\0') {
      EXPECT_EQ(outcome.stdout_text, "");
    } else {
      // Only the " : message at '" part is matched, the middle of the report that Report below
      // builds in full. The token and the line vary per case.
      EXPECT_NE(outcome.stdout_text.find(std::string(" : ") + c.message + " at '"),
                std::string::npos)
          << outcome.stdout_text;
    }
  }
}

}  // namespace

namespace {

// This is the whole report as the reporter prints it: a blank line, then the path, line and
// message with the offending token in quotes, then a blank line, the Fix line naming the language,
// and a trailing blank line.
std::string Report(const std::string &path, int line, const std::string &message,
                   const std::string &token, const char *language) {
  return "\nError in " + path + ": Line " + std::to_string(line) + " : " + message + " at '" +
         token + "'\n\nFix " + language + " before continuing...\n\n";
}

TEST(DescReporter, PrintsTheExactTextWithTheLineOfTheError) {
  TempDir dir;
  ParseOutcome outcome = ParseText(MUBE, dir, "mube M {\n int a = 1;\n\n $ b\n}\n", "m1");
  EXPECT_EQ(outcome.stdout_text, Report(dir.File("m1"), 4, "syntax error", "$", "MUBE"));

  outcome =
      ParseText(KEBO, dir, "kebo v2_X {\n/* one\ntwo */\n int a = 1;\n Int b = 2;\n}\n", "k1");
  EXPECT_EQ(outcome.stdout_text, Report(dir.File("k1"), 5, "syntax error", "Int", "KEBO"));
}

TEST(DescReporter, AnUnterminatedStringSwallowsItsNewline) {
  TempDir dir;
  ParseOutcome outcome =
      ParseText(MUBE, dir, "mube M {\n string s = \"open\n;\n int a = ;\n}\n", "m1");
  // The error is on line 4, counted as 3 because the string's newline is not counted.
  EXPECT_EQ(outcome.stdout_text, Report(dir.File("m1"), 3, "syntax error", ";", "MUBE"));
}

// The reporter remembers the last file it reported and stays silent for it. A file counts as new
// again only once another file has been reported in between.
TEST(DescReporter, PrintsOneReportPerFileUntilAnotherFileIsReported) {
  TempDir dir;
  const std::string bad = "mube M { int a = ; }";
  const std::string warned = "mube M { int a[2] = {1}; }";
  EXPECT_NE(ParseText(MUBE, dir, bad, "first").stdout_text, "");
  // The same file again: nothing, not even a different message.
  EXPECT_EQ(ParseText(MUBE, dir, warned, "first").stdout_text, "");
  EXPECT_EQ(ParseText(MUBE, dir, bad, "second").stdout_text,
            Report(dir.File("second"), 1, "syntax error", ";", "MUBE"));
  EXPECT_EQ(ParseText(MUBE, dir, warned, "first").stdout_text,
            Report(dir.File("first"), 1, kTooBig, ";", "MUBE"));
}

// KEBO takes two names as the same file when their first 100 characters match. The stem is a full
// path of exactly 100 characters, so _a and _b differ only after it.
TEST(DescReporter, KeboComparesTheFirstHundredCharactersOfTheName) {
  TempDir dir;
  // The filler length is 100 minus the directory path and its slash.
  std::string stem = dir.File(std::string(100 - dir.path().size() - 1, 'k'));
  ASSERT_EQ(stem.size(), 100u);
  const std::string bad = "kebo v2_X { int a = ; }";
  EXPECT_NE(ParseText(KEBO, dir, bad, stem.substr(dir.path().size() + 1) + "_a").stdout_text, "");
  // KEBO sees the _b file as the one just reported, so it prints nothing.
  EXPECT_EQ(ParseText(KEBO, dir, bad, stem.substr(dir.path().size() + 1) + "_b").stdout_text, "");
  // MUBE compares whole names.
  EXPECT_NE(ParseText(MUBE, dir, "mube M { int a = ; }", stem.substr(dir.path().size() + 1) + "_a")
                .stdout_text,
            "");
  EXPECT_NE(ParseText(MUBE, dir, "mube M { int a = ; }", stem.substr(dir.path().size() + 1) + "_b")
                .stdout_text,
            "");
}

// "mube M { int a[size] = {1, 1, ...}; }" with count values.
std::string ArrayFile(int size, int count) {
  // For example, ArrayFile(3, 2) gives mube M { int a[3] = {1, 1}; }. Size and count are passed
  // separately so that the size can differ from the values given.
  std::string text = "mube M { int a[" + std::to_string(size) + "] = {";
  for (int i = 0; i < count; ++i) text += i == 0 ? "1" : ", 1";
  return text + "}; }";
}

// The parser's stack limit lies between these counts: 4900 values flatten to 4900 cells with
// nothing printed, while 5000 fail the parse with a stack overflow report and no cells.
TEST(DescParser, HoldsLongArraysUpToItsStackLimit) {
  TempDir dir;
  ParseOutcome fits = ParseText(MUBE, dir, ArrayFile(4900, 4900), "fits");
  EXPECT_EQ(fits.status, DESC_PARSE_OK);
  EXPECT_EQ(fits.cells.size(), 4900u);
  EXPECT_EQ(fits.stdout_text, "");

  ParseOutcome overflows = ParseText(MUBE, dir, ArrayFile(5000, 5000), "overflows");
  EXPECT_EQ(overflows.status, DESC_PARSE_FAILED);
  EXPECT_TRUE(overflows.cells.empty());
  EXPECT_NE(overflows.stdout_text.find(" : parser stack overflow at '"), std::string::npos)
      << overflows.stdout_text;
}

TEST(DescParser, EachFileStartsWithFreshScannerState) {
  TempDir dir;
  // A file ending inside a comment does not make the next file a comment.
  ParseText(MUBE, dir, "mube M { int a = 1; } /* open\n", "open_comment");
  EXPECT_EQ(ParseText(MUBE, dir, "mube M { int b = 2; }", "next").cells,
            std::vector<std::string>{"MUBE.b int 2"});
  // A KEBO file's number keyword does not type the next file's numbers.
  EXPECT_EQ(ParseText(KEBO, dir, "kebo v2_X { int a = 1; }", "typed").status, DESC_PARSE_OK);
  // The previous file's int keyword does not carry over, so 65 here is a number before any number
  // keyword. The parse fails, and the report's message and token are both 65.
  ParseOutcome untyped = ParseText(KEBO, dir, "kebo v2_X { char c = 65; }", "untyped");
  EXPECT_EQ(untyped.status, DESC_PARSE_FAILED);
  EXPECT_EQ(untyped.stdout_text, Report(dir.File("untyped"), 1, "65", "65", "KEBO"));
}

// ParseMUBE allocates the store, and the block name Whatever is replaced by MUBE in every key.
TEST(DescParser, ParseMubeBuildsAStoreOrFails) {
  TempDir dir;
  WriteTextFile(dir.File("good"),
                "mube Whatever { int n = 3; struct Sensor0 { string name = \"s\"; }; }");
  DescStore *store = nullptr;
  EXPECT_EQ(ParseMUBE(&store, dir.File("good").c_str()), DESC_PARSE_OK);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(RenderStore(*store),
            (std::vector<std::string>{"MUBE.Sensor0.name string \"s\"", "MUBE.n int 3"}));
  testing::internal::CaptureStdout();
  // DumpMUBE prints a MUBE: heading after a blank line, then one "key - value" line per cell in
  // key order, with strings shown without their quotes.
  DumpMUBE(store);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nMUBE:\nMUBE.Sensor0.name - s\nMUBE.n - 3\n");
  DeleteMUBEMap(store);

  WriteTextFile(dir.File("bad"), "mube M { int n = ; }");
  testing::internal::CaptureStdout();
  // A parse failure answers DESC_MUBE_NOT_PARSED and sets the store to null. Standard output is
  // captured only to keep the report out of the test output, and is then dropped.
  EXPECT_EQ(ParseMUBE(&store, dir.File("bad").c_str()), DESC_MUBE_NOT_PARSED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(store, nullptr);

  testing::internal::CaptureStderr();
  // A missing file answers DESC_OPEN_FAILED and prints the system's error text to standard error
  // instead of a parse report.
  EXPECT_EQ(ParseMUBE(&store, dir.File("missing").c_str()), DESC_OPEN_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ParseMUBE: ERROR - opening MUBE: No such file or directory\n");
  EXPECT_EQ(store, nullptr);
}

}  // namespace

namespace {

// The runs of a store: "key kind value xrepeat" per cell or run of empty cells.
std::vector<std::string> Runs(const DescStore &store) {
  std::vector<std::string> runs;
  // Strings print in quotes, floats through std::to_string with six decimals, such as 2.500000,
  // and every other kind as an integer.
  store.ForEachRun([&runs](const std::string &key, DescCell cell, int kind, uint32_t repeat) {
    std::string value = kind == DESC_KIND_STRING  ? std::string("\"") + cell.text + "\""
                        : kind == DESC_KIND_FLOAT ? std::to_string(cell.f)
                                                  : std::to_string(cell.i);
    runs.push_back(key + " " + std::to_string(kind) + " " + value + " x" + std::to_string(repeat));
  });
  return runs;
}

// The first `limit` cells of key as ints.
std::vector<int> FirstInts(const DescStore &store, const char *key, int64_t limit) {
  DescValueNode *list = nullptr;
  std::vector<int> values;
  // FindNameinMUBE lists at most limit cells of key in list; a null answer gives an empty vector.
  // A limit of -1 lists every cell, and 0 lists none.
  if (FindNameinMUBE(&store, key, &list, limit) == nullptr) return values;
  for (const DescValueNode *node = list; node != nullptr; node = node->next) {
    values.push_back(node->value.i);
  }
  // The list belongs to the caller and is freed through its address once the values have been
  // copied out.
  FreeMUBEVals(&list);
  return values;
}

// A file states sizes far beyond its values: the store holds the unfilled leading cells as one
// run, so a 2,000,000,000-cell declaration costs its two values; a look-up lists only the
// cells asked for, and the last cells hold the values in file order.
TEST(DescStoreSizes, DeclaredSizesAreTakenAsWrittenAndCostOnlyTheValuesGiven) {
  TempDir dir;
  // Group0[6000] with two values gives 5998 empty cells followed by 1 and 2. huge takes 1999999998
  // empty cells in one run. whole is full, so it has no empty run, and the char array c stores
  // nothing.
  WriteTextFile(dir.File("wide"),
                "mube M {\n int Group0[6000] = {1, 2};\n int huge[2000000000] = {7, 8};\n"
                " string s[3000000] = {\"z\"};\n float f[4] = {2.5};\n char c[1000000000] = {1};\n"
                " int whole[2] = {3, 4};\n}\n");
  DescStore *store = nullptr;
  testing::internal::CaptureStdout();
  ASSERT_EQ(ParseMUBE(&store, dir.File("wide").c_str()), DESC_PARSE_OK);
  // Sizes beyond the values given print kTooBig, yet the parse still succeeds.
  EXPECT_NE(testing::internal::GetCapturedStdout().find(kTooBig), std::string::npos);
  EXPECT_EQ(Runs(*store), (std::vector<std::string>{
                              "MUBE.Group0 1 0 x5998",
                              "MUBE.Group0 1 1 x1",
                              "MUBE.Group0 1 2 x1",
                              "MUBE.f 0 0.000000 x3",
                              "MUBE.f 0 2.500000 x1",
                              "MUBE.huge 1 0 x1999999998",
                              "MUBE.huge 1 7 x1",
                              "MUBE.huge 1 8 x1",
                              "MUBE.s 2 \"\" x2999999",
                              "MUBE.s 2 \"z\" x1",
                              "MUBE.whole 1 3 x1",
                              "MUBE.whole 1 4 x1",
                          }));
  // Limits count from the first cell, so the first three cells of huge are all leading zeros.
  EXPECT_EQ(FirstInts(*store, "MUBE.huge", 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(FirstInts(*store, "MUBE.Group0", 0), std::vector<int>{});
  // A limit of -1 asks for every cell, so all 6000 declared cells of Group0 are listed, not just
  // its runs.
  EXPECT_EQ(FirstInts(*store, "MUBE.Group0", -1).size(), 6000u);
  std::vector<int> group = FirstInts(*store, "MUBE.Group0", 6000);
  EXPECT_EQ(std::vector<int>(group.end() - 3, group.end()), (std::vector<int>{0, 1, 2}));
  // A limit beyond the size lists only the two cells that whole has.
  EXPECT_EQ(FirstInts(*store, "MUBE.whole", 5), (std::vector<int>{3, 4}));
  DeleteMUBEMap(store);
}

// One file that ParseMUBE must refuse, with the message and line DescLastParseFailure is expected
// to keep.
struct BrokenFile {
  const char *title;
  std::string text;
  const char *message;
  int line;  // 0: not checked (the overflow's line depends on the stack's size)
};

// Files that do not parse: ParseMUBE refuses each with its own status, prints the report and
// keeps the file, the error and its line; never a crash.
TEST(DescParser, FilesThatDoNotParseAreRefusedWithTheirFileAndLine) {
  // Five thousand struct openings that are never closed overflow the parser stack somewhere past
  // the first line.
  std::string deep = "mube M {\n";
  for (int level = 0; level < 5000; ++level) deep += "struct s {\n";
  const std::vector<BrokenFile> cases = {
      {"a missing ';'", "mube M {\n int a = 1\n int b = 2;\n}\n", "syntax error", 3},
      {"a stray '$'", "mube M {\n int a = 1;\n $ int b = 2;\n}\n", "syntax error", 3},
      {"a file cut in the middle", "mube M {\n int a = 1;\n int b = ", "syntax error", 3},
      {"CR LF line ends", "mube M {\r\n int a = 1;\r\n}\r\n", "syntax error", 1},
      {"an empty file", "", "syntax error", 1},
      {"a NUL between tokens", std::string("mube M {\n int a = 1;\0 int b = 2;\n}\n", 33),
       "syntax error", 2},
      {"very deep nesting", deep, "parser stack overflow", 0},
      {"an int too large", "mube M {\n int a = 1;\n int b = 99999999999;\n}\n", "number too large",
       3},
      {"a float too large", "mube M {\n float f = 3.5e38;\n}\n", "number too large", 2},
  };
  TempDir dir;
  for (const BrokenFile &c : cases) {
    SCOPED_TRACE(c.title);
    // A fresh name per case keeps every report printed, so printed can be checked.
    const std::string path = dir.File(std::string("broken_") + std::to_string(&c - &cases[0]));
    WriteTextFile(path, c.text);
    DescStore *store = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseMUBE(&store, path.c_str()), DESC_MUBE_NOT_PARSED);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(store, nullptr);
    // DescLastParseFailure(MUBE) holds the path, message and line of the latest MUBE failure.
    const DescParseFailure &failure = DescLastParseFailure(MUBE);
    EXPECT_EQ(failure.file, path);
    EXPECT_EQ(failure.message, c.message);
    if (c.line != 0) {
      EXPECT_EQ(failure.line, c.line);
      EXPECT_NE(
          printed.find("Error in " + path + ": Line " + std::to_string(c.line) + " : " + c.message),
          std::string::npos)
          << printed;
    } else {
      // For the overflow, only a line past the first is required.
      EXPECT_GT(failure.line, 1);
    }
  }
  // A later good file leaves the failure as it was.
  WriteTextFile(dir.File("good"), "mube M { int a = 1; }");
  DescStore *store = nullptr;
  ASSERT_EQ(ParseMUBE(&store, dir.File("good").c_str()), DESC_PARSE_OK);
  DeleteMUBEMap(store);
  EXPECT_EQ(DescLastParseFailure(MUBE).message, "number too large");
  EXPECT_EQ(DescLastParseFailure(MUBE).line, 2);
}

}  // namespace
