// The KEBO tree printer: a parsed fixture KEBO printed and parsed again gives the same cells,
// bit for bit; the printed forms of chars, floats, texts, arrays and deep levels; what has no
// KEBO form; and the value printers and the operator map.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desc/desc_parse.h"
#include "desc/desc_store.h"
#include "extras/kebo_printer.h"
#include "tools/fixtures/kebo_instrument_writer.h"
#include "tools/fixtures/kebo_writer.h"

namespace {

using namespace zolk::fixtures;

// Lets std::unique_ptr release a tree through DeleteKebo. Every tree here, including the
// hand-built one in the comments test, is then freed even when an ASSERT returns from the test
// early.
struct TreeDeleter {
  void operator()(DescNode *root) const { DeleteKebo(root); }
};
using Tree = std::unique_ptr<DescNode, TreeDeleter>;

// Parses KEBO text; null when it does not parse. Parser reports are swallowed.
Tree ParseKeboText(const std::string &text) {
  // fmemopen reads the string's own bytes, so text must outlive the stream; it does, since the
  // stream is closed before returning. The const_cast only fits fmemopen's signature, and the "r"
  // mode never writes.
  FILE *input = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
  // void.
  EXPECT_NE(input, nullptr);
  if (input == nullptr) return nullptr;
  DescNode *tree = nullptr;
  // The parser's stdout reports are captured and the captured text is thrown away, so they do not
  // clutter the test log.
  testing::internal::CaptureStdout();
  DescParseStream(DESC_LANGUAGE_KEBO, input, "printed.kebo.v2", &tree);
  testing::internal::GetCapturedStdout();
  std::fclose(input);
  // DescParseStream's result is not looked at: a failed parse yields null only because tree stays
  // nullptr. Callers check this with ASSERT_NE.
  return Tree(tree);
}

// text is the whole print. unwritten is PrintStruct's return value, which the comments test shows
// is the number of declarations written as comments instead of values.
struct Printed {
  std::string text;
  int unwritten = 0;
};

Printed Print(const DescNode *tree) {
  char *buffer = nullptr;
  size_t size = 0;
  // open_memstream allocates and grows buffer itself. buffer and size hold the final text only
  // after fclose, which is why the copy comes after the close and the free after the copy.
  FILE *out = open_memstream(&buffer, &size);
  Printed printed;
  printed.unwritten = PrintStruct(out, tree);
  std::fclose(out);
  // Copies by size rather than as a C string, so any NUL byte the printer writes stays in the
  // compared text.
  printed.text.assign(buffer, size);
  std::free(buffer);
  return printed;
}

// The flattened store, one "key kind value" line per cell; floats by their bits.
std::vector<std::string> ExactCells(const DescNode *tree) {
  // Flattens the tree into a store with an empty key prefix; keys come out like "v2_X.kept", as
  // the comments test expects.
  DescStore store;
  WalkMUBETree(&store, tree, "");
  std::vector<std::string> cells;
  store.ForEach([&cells](const std::string &key, DescCell value, int kind) {
    // 32 bytes cover the longest line built here: "int -2147483648" has 15 characters and "float "
    // plus 8 hex digits has 14.
    char text[32];
    switch (kind) {
      // Floats are compared by their bit pattern, not with ==. That way -0.0 differs from 0.0, and
      // a NaN equals itself only when its sign and payload are the same.
      case DESC_KIND_FLOAT: {
        uint32_t bits;
        std::memcpy(&bits, &value.f, sizeof bits);
        std::snprintf(text, sizeof text, "float %08x", bits);
        break;
      }
      case DESC_KIND_INT:
        std::snprintf(text, sizeof text, "int %d", value.i);
        break;
      case DESC_KIND_CHAR:
        // A char is written as its integer value, so NUL, control, DEL and high chars all compare
        // exactly.
        std::snprintf(text, sizeof text, "char %d", value.c);
        break;
      // Every kind other than float, int and char is taken as a string. The brackets make an empty
      // text show as "[]", and the return skips the shared push below.
      default:
        cells.push_back(key + " string [" + value.text + "]");
        return;
    }
    cells.push_back(key + " " + text);
  });
  return cells;
}

// Parses text, prints the tree, parses the print: the cells must be the same, and printing
// the second tree must give the same text again.
void ExpectRoundTrip(const std::string &text) {
  Tree original = ParseKeboText(text);
  ASSERT_NE(original, nullptr) << text;
  Printed printed = Print(original.get());
  // Each value the fixtures write has a KEBO form, so none of them may turn into a comment.
  EXPECT_EQ(printed.unwritten, 0);
  Tree again = ParseKeboText(printed.text);
  ASSERT_NE(again, nullptr) << printed.text;
  // The cells of the reparsed print must equal those of the first parse. Together with ExactCells'
  // bit compare, this means each float, char and text survives printing exactly.
  EXPECT_EQ(ExactCells(again.get()), ExactCells(original.get())) << printed.text;
  // A second print of the reparsed tree must be the same text, so printing settles after one
  // round.
  EXPECT_EQ(Print(again.get()).text, printed.text);
}

// Builds levels + 1 structs, named from Level<levels> outermost down to Level0, which holds
// innermost. For example, Nested(9, ...) nests ten structs.
DescField Nested(int levels, std::vector<DescField> innermost) {
  if (levels == 0) return StructField("Level0", std::move(innermost));
  return StructField("Level" + std::to_string(levels), {Nested(levels - 1, std::move(innermost))});
}

TEST(KeboPrinter, FixtureDescriptionsReadBackCellForCell) {
  // Floats that "%12.7e" reads back and ones that need 9 digits (1000.00006 prints as
  // 1.0000001e+03 there), texts holding either quote, control characters, chars of every
  // class before and after each number keyword, arrays and a deep nest.
  DescBlock block{KeboBlockName("ODD"),
                  {CharField("first", 'y'),
                   CharField("first_dquote", '"'),
                   IntField("n", 3),
                   CharField("upper", 'Y'),
                   CharField("lower", 'y'),
                   CharField("tab", '\t'),
                   CharField("cr", '\r'),
                   CharField("line_end", '\n'),
                   CharField("nul", '\0'),
                   CharField("quote", '\''),
                   CharField("dquote", '"'),
                   CharField("bracket", '['),
                   CharField("del", 127),
                   CharField("high", static_cast<char>(0xC8)),
                   CharField("dollar", '$'),
                   FloatField("half", 2.5f),
                   FloatField("tenth", 0.1f),
                   FloatField("nine_digits", 1000.00006f),
                   FloatField("negative_zero", -0.0f),
                   FloatField("smallest", 1e-45f),
                   FloatField("largest", 3.4028235e38f),
                   FloatField("tiny", -1.17549435e-38f),
                   CharField("lower_after_float", 'z'),
                   CharField("line_end_after_float", '\n'),
                   StringField("says", "say \"hi\""),
                   StringField("its", "it's"),
                   StringField("controls", "tab\there\rcr\x01\x1f\x7f"),
                   StringField("empty", ""),
                   StringField("comment_like", "a/*b*/c $d %s"),
                   IntField("back_to_int", -2147483647 - 1),
                   IntArray("ids", {1, -2, 0x7fffffff, 0}),
                   StringArray("names", {"a\"b", "c'd", "", "tab\t"}),
                   CharArray("flags", {'a', 'b', 'c'}),
                   Nested(9, {IntField("deep", 42), CharField("deep_lower", 'q'),
                              StringField("deep_text", "x'y"), IntArray("deep_ids", {5, 6})})}};
  // KeboText writes the block as KEBO source through the fixture writer; that text is the input to
  // the round trip.
  ExpectRoundTrip(KeboText(block));

  // A second input built by the instrument fixture writer: a version float, a sensor name holding
  // double quotes (used for both sensors), and unit 0 with an extreme minimum, a tiny maximum and
  // table flags and operators.
  KeboInstrumentDesc instrument;
  instrument.vinst = "ELS";
  instrument.version = 2.25f;
  instrument.institution = "SwRI";
  KeboSensorDesc sensor;
  sensor.name = "Anode \"0\"";
  sensor.kebo_num = 0;
  sensor.source = 'S';
  sensor.unit_numbers = {0, 1};
  instrument.sensors = {sensor, sensor};
  KeboUnitDesc unit;
  unit.label = "counts/s";
  unit.min = -3.4e38f;
  unit.max = 1e-7f;
  unit.tbl_app_flags = {1, 0};
  unit.tbl_app_opers = {3, 1};
  instrument.units[0] = unit;
  instrument.group_names = {"all"};
  ExpectRoundTrip(KeboText(KeboInstrumentBlock(instrument)));
}

// ExactCells compares the bits of the reparsed floats, so the sign of "-inf" and "-nan" and the
// payload of "nan(0x1234)" must come back unchanged too.
TEST(KeboPrinter, ValuesTheFixtureWriterCannotStateReadBackToo) {
  // A quoted "inf" is an infinity, a quoted "nan" a NaN (with its payload); a declared size
  // above the values leaves unset leading cells, whatever the size.
  ExpectRoundTrip(
      "kebo v2_X {\n int n = 1;\n float up = \"inf\";\n float down = \"-inf\";\n"
      " float not_a_number = \"nan\";\n float negative_nan = \"-nan\";\n"
      " float payload = \"nan(0x1234)\";\n int tail[4] = {1, 2};\n int none[0] = {1};\n"
      " int wide[60000] = {5, 6};\n string texts[7000] = {\"t\"};\n}\n");
}

TEST(KeboPrinter, ArraysAtTheParserLimitsReadBack) {
  // A list the parser's stack cannot hold in full leaves out its leading unset cells; one it
  // can hold is listed whole, up to the longest list the parser takes at that place.
  std::string deep_open, deep_close;
  // Opens 100 nested structs, each starting with an int, and keeps the matching closers. The inner
  // arrays are then read 100 levels deep, and the outer ones at the top level.
  for (int level = 0; level < 100; ++level) {
    deep_open += "struct S" + std::to_string(level) + " {\n int before = 1;\n";
    deep_close += "};\n";
  }
  ExpectRoundTrip(
      "kebo v2_X {\n int n = 1;\n int big[4995] = {7};\n string texts[5000] = {\"z\"};\n"
      " char codes[5000] = {1};\n" +
      deep_open + "int big[5000] = {0, 7};\n string texts[4000] = {\"a\"};\n" + deep_close + "}\n");
  // Lists printed whole: 4994 values at the top level, and 4843 inside the 100 levels that
  // Nested(99) makes. These are the longest lists the test takes for those two places.
  ExpectRoundTrip(
      KeboText({KeboBlockName("X"),
                {IntField("n", 1), IntArray("longest", std::vector<int32_t>(4994, 3)),
                 Nested(99, {IntField("before", 1),
                             IntArray("longest_deep", std::vector<int32_t>(4843, 3))})}}));
}

TEST(KeboPrinter, WritesTheKeboSyntaxInItsFormats) {
  DescBlock block{KeboBlockName("X"),
                  {IntField("n", 3), CharField("upper", 'Y'), CharField("lower", 'y'),
                   FloatField("half", 2.5f), FloatField("nine_digits", 1000.00006f),
                   StringField("name", "it's"), StringField("says", "say \"hi\""),
                   IntArray("ids", {1, 2}), Nested(7, {IntField("deep", 1)})}};
  Tree tree = ParseKeboText(KeboText(block));
  ASSERT_NE(tree, nullptr);
  // The expected text shows each form. Ints are plain, 'Y' is quoted while 'y' is written as 121,
  // and floats use seven fraction digits unless, like 1000.00006, they need eight. A text holding
  // a double quote is put in single quotes.
  std::string expected =
      "kebo v2_X {\n"
      "    int n = 3;\n"
      "    char upper = 'Y';\n"
      "    char lower = 121;\n"
      "    float half = 2.5000000e+00;\n"
      "    float nine_digits = 1.00000006e+03;\n"
      "    string name = \"it's\";\n"
      "    string says = 'say \"hi\"';\n"
      "    int ids[2] = {1, 2};\n";
  // Four spaces per nesting step: Level7 sits at 4 * (8 - 7) = 4 spaces and Level0 at 32. Its
  // member deep is at 36.
  for (int level = 7; level >= 0; --level) {
    expected += std::string(4 * (8 - level), ' ') + "struct Level" + std::to_string(level) + " {\n";
  }
  expected += std::string(36, ' ') + "int deep = 1;\n";
  // Closers come back out in reverse order, Level0's at 32 spaces first and Level7's at 4 last.
  for (int level = 0; level <= 7; ++level) expected += std::string(4 * (8 - level), ' ') + "};\n";
  expected += "}\n";
  Printed printed = Print(tree.get());
  EXPECT_EQ(printed.text, expected);
  EXPECT_EQ(printed.unwritten, 0);
}

// A leaf made by hand, as no parse can make what the printer cannot write.
DescNode *Leaf(DescNodeType type, const char *name, std::vector<DescValue> values) {
  // The node is allocated with new and is freed with the rest of the tree once it is linked under
  // the root.
  DescNode *node = new DescNode;
  node->type = type;
  node->name = name;
  node->count = static_cast<int32_t>(values.size());
  node->values = std::move(values);
  return node;
}

TEST(KeboPrinter, DeclarationsWithoutAKeboFormBecomeReportedComments) {
  // Per the expected print, four of these have no form that reads back: the line-end char, the
  // text with both quotes, the text with a line end, and the two-value float. n and kept print
  // normally.
  std::vector<DescNode *> leaves = {
      Leaf(DESC_CHAR, "line_end", {DescCharValue('\n')}),
      Leaf(DESC_INT, "n", {DescIntValue(1)}),
      Leaf(DESC_STRING, "both", {DescStringValue("it's \"x\"")}),
      Leaf(DESC_STRING, "lines", {DescStringValue("a\nb")}),
      Leaf(DESC_FLOAT, "floats", {DescFloatValue(1.0f), DescFloatValue(2.0f)}),
      Leaf(DESC_STRING, "kept", {DescStringValue("ok")}),
  };
  DescNode *root = new DescNode;
  root->type = DESC_BLOCK;
  root->name = "v2_X";
  // Links each leaf to the root and to its neighbours both ways; the root's members points at the
  // first leaf.
  for (size_t i = 0; i < leaves.size(); ++i) {
    leaves[i]->parent = root;
    if (i > 0) leaves[i]->prev = leaves[i - 1];
    if (i + 1 < leaves.size()) leaves[i]->next = leaves[i + 1];
  }
  root->members = leaves.front();
  Tree tree(root);

  testing::internal::CaptureStderr();
  Printed printed = Print(tree.get());
  std::string reports = testing::internal::GetCapturedStderr();
  // Four: one for each declaration written as a comment.
  EXPECT_EQ(printed.unwritten, 4);
  EXPECT_EQ(printed.text,
            "kebo v2_X {\n"
            "    /* char line_end: no KEBO form reads it back */\n"
            "    int n = 1;\n"
            "    /* string both: no KEBO form reads it back */\n"
            "    /* string lines: no KEBO form reads it back */\n"
            "    /* float floats: no KEBO form reads it back */\n"
            "    string kept = \"ok\";\n"
            "}\n");
  // Each refused declaration is also reported on stderr; the test checks the report for both.
  EXPECT_NE(reports.find("PrintStruct: string both has no KEBO form that reads it back\n"),
            std::string::npos);
  // The comments do not parse as values, so only n and kept come back. ExactCells lists them in
  // the order the store's ForEach gives them.
  Tree again = ParseKeboText(printed.text);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ExactCells(again.get()),
            (std::vector<std::string>{"v2_X.kept string [ok]", "v2_X.n int 1"}));
}

TEST(KeboPrinter, ValuePrintersWriteEveryNodeOfAList) {
  DescValueNode *list = nullptr;
  // One cell is reused for every value. Only the member matching the kind given to AddMUBEVal is
  // read for that node.
  DescCell cell{};
  cell.c = 'Y';
  AddMUBEVal(&list, DESC_KIND_CHAR, cell);
  cell.i = -5;
  AddMUBEVal(&list, DESC_KIND_INT, cell);
  cell.f = 2.5f;
  AddMUBEVal(&list, DESC_KIND_FLOAT, cell);
  cell.f = 1e-10f;  // "%f" would print 0.000000
  AddMUBEVal(&list, DESC_KIND_FLOAT, cell);
  cell.text = "abc";
  AddMUBEVal(&list, DESC_KIND_STRING, cell);
  cell.i = 1;
  // Kind 7 is none of the known kinds, and the expected output has no line for it.
  AddMUBEVal(&list, 7, cell);
  testing::internal::CaptureStdout();
  // The output follows the order the values were added. 2.5 prints with "%f"'s six decimals, while
  // 1e-10 prints in exponent form with eight fraction digits.
  TraverseKeboVals(list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Char: Y\nInt: -5\nFloat: 2.500000\nFloat: 1.00000001e-10\nString: abc\n");
  // FreeMUBEVals takes the list's address.
  FreeMUBEVals(&list);
}

TEST(KeboPrinter, OperatorCharactersOfTableOperationCodes) {
  // Only codes 0 to 4 map to an operator; -1, 5 and 7 give '?'.
  const std::pair<int, char> cases[] = {{-1, '?'}, {0, '='}, {1, '+'}, {2, '-'},
                                        {3, '*'},  {4, '/'}, {5, '?'}, {7, '?'}};
  for (const auto &[op, character] : cases) EXPECT_EQ(BackTblOpsMap(op), character) << op;
}

}  // namespace
