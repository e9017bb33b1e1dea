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

struct ParseOutcome {
  int status = 0;
  std::vector<std::string> cells;
  std::string stdout_text;
};

// Parses the file at path in the language and flattens the tree; captures standard output.
ParseOutcome ParseFile(DescLanguageId language, const std::string &path) {
  ParseOutcome outcome;
  FILE *file = std::fopen(path.c_str(), "r");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return outcome;
  testing::internal::CaptureStdout();
  DescNode *tree = nullptr;
  outcome.status = DescParseStream(language, file, path.c_str(), &tree);
  outcome.stdout_text = testing::internal::GetCapturedStdout();
  std::fclose(file);
  DescStore store;
  WalkMUBETree(&store, tree, "");
  DeleteKebo(tree);
  outcome.cells = RenderStore(store);
  return outcome;
}

ParseOutcome ParseText(DescLanguageId language, const TempDir &dir, const std::string &text,
                       const std::string &name = "desc.txt") {
  WriteTextFile(dir.File(name), text);
  return ParseFile(language, dir.File(name));
}

const DescLanguageId KEBO = DESC_LANGUAGE_KEBO;
const DescLanguageId MUBE = DESC_LANGUAGE_MUBE;

const char kTooBig[] = "WARNING: array size does not match the number of elements (too big)!";
const char kTooSmall[] = "WARNING: array size does not match the number of elements (too small)!";

struct SnippetCase {
  const char *title;
  DescLanguageId language;
  std::string text;                // the whole file
  std::vector<std::string> cells;  // flattened cells, "key kind value"
  const char *message;             // message of the report printed, or "" for none
  bool parses;                     // false: the parse fails and yields nothing
};

const std::vector<SnippetCase> &SnippetCases() {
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
      {"an array size above the bound is refused",
       MUBE,
       "mube M { int big[5001] = {1}; int a = 1; }",
       {"MUBE.a int 1"},
       kTooBig,
       true},
      {"sizes beyond 32 bits are refused and never wrap the element counter",
       MUBE,
       "mube M { int e[-2147483648] = {1}; int w[4294967295] = {1, 2}; int u[2147483648] = {3};"
       " float f[3000000000] = {1.5}; int a = 1; }",
       {"MUBE.a int 1"},
       kTooBig,
       true},
      {"a KEBO size that saturates is refused",
       KEBO,
       "kebo v2_X { int e[-5555555551] = {1}; int a = 1; }",
       {"v2_X.a int 1"},
       kTooBig,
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
  return cases;
}

TEST(DescGrammar, SnippetsFlattenToTheirCells) {
  TempDir dir;
  for (const SnippetCase &c : SnippetCases()) {
    SCOPED_TRACE(c.title);
    // A fresh name per case, so every case's first report is printed.
    std::string name = std::string("case_") + std::to_string(&c - &SnippetCases()[0]);
    ParseOutcome outcome = ParseText(c.language, dir, c.text, name);
    EXPECT_EQ(outcome.status, c.parses ? DESC_PARSE_OK : DESC_PARSE_FAILED);
    EXPECT_EQ(outcome.cells, c.cells);
    if (*c.message == '\0') {
      EXPECT_EQ(outcome.stdout_text, "");
    } else {
      EXPECT_NE(outcome.stdout_text.find(std::string(" : ") + c.message + " at '"),
                std::string::npos)
          << outcome.stdout_text;
    }
  }
}

}  // namespace

namespace {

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

TEST(DescReporter, KeboComparesTheFirstHundredCharactersOfTheName) {
  TempDir dir;
  std::string stem = dir.File(std::string(100 - dir.path().size() - 1, 'k'));
  ASSERT_EQ(stem.size(), 100u);
  const std::string bad = "kebo v2_X { int a = ; }";
  EXPECT_NE(ParseText(KEBO, dir, bad, stem.substr(dir.path().size() + 1) + "_a").stdout_text, "");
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
  std::string text = "mube M { int a[" + std::to_string(size) + "] = {";
  for (int i = 0; i < count; ++i) text += i == 0 ? "1" : ", 1";
  return text + "}; }";
}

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
  ParseOutcome untyped = ParseText(KEBO, dir, "kebo v2_X { char c = 65; }", "untyped");
  EXPECT_EQ(untyped.status, DESC_PARSE_FAILED);
  EXPECT_EQ(untyped.stdout_text, Report(dir.File("untyped"), 1, "65", "65", "KEBO"));
}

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
  DumpMUBE(store);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nMUBE:\nMUBE.Sensor0.name - s\nMUBE.n - 3\n");
  DeleteMUBEMap(store);

  WriteTextFile(dir.File("bad"), "mube M { int n = ; }");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseMUBE(&store, dir.File("bad").c_str()), DESC_PARSE_FAILED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(store, nullptr);

  testing::internal::CaptureStderr();
  EXPECT_EQ(ParseMUBE(&store, dir.File("missing").c_str()), DESC_OPEN_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ParseMUBE: ERROR - opening MUBE: No such file or directory\n");
  EXPECT_EQ(store, nullptr);
}

}  // namespace
