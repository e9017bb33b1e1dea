// The KEBO and text-format MUBE fixture writers produce text that parses back to the cells of
// their in-memory description.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "desc/desc_store.h"
#include "tests/desc/desc_test_support.h"
#include "tools/fixtures/kebo_writer.h"
#include "tools/fixtures/mube_text_writer.h"

namespace {

using namespace zolk::fixtures;
using desc_test::RenderStore;
using desc_test::TempDir;

TEST(DescFixtures, MubeTextRoundTrips) {
  TempDir dir;
  // The block's own name never reaches the keys, which all start with MUBE. The nested struct adds
  // its name to the key, and the char array flags yields no cell.
  DescBlock block{
      "Source",
      {IntField("n_sensors", 2), FloatField("version", 3.0f),
       FloatArray("scale", {0.5f, -1.25f, 1e-3f}), CharField("quote", '\''),
       StructField("Sensor0", {StringField("name", "say \"x\""), IntArray("ids", {1, -2}),
                               CharArray("flags", {'a', 'b'})})}};
  WriteMubeTextFile(dir.File("m.v3"), block);
  DescStore *store = nullptr;
  ASSERT_EQ(ParseMUBE(&store, dir.File("m.v3").c_str()), 1);
  // Cells come sorted by key, upper case before lower, with each array's values in file order. The
  // quote character appears as its code 39.
  EXPECT_EQ(RenderStore(*store),
            (std::vector<std::string>{"MUBE.Sensor0.ids int 1", "MUBE.Sensor0.ids int -2",
                                      "MUBE.Sensor0.name string \"say \"x\"\"",
                                      "MUBE.n_sensors int 2", "MUBE.quote char 39",
                                      "MUBE.scale float 0.5", "MUBE.scale float -1.25",
                                      "MUBE.scale float 0.001", "MUBE.version float 3"}));
  DeleteMUBEMap(store);
}

TEST(DescFixtures, KeboTextKeepsTheNumberTypeInMind) {
  // A newline char has no quoted form, since a string ends at its line's end. It is written as the
  // number 10, which the int and float keywords before it give a type.
  EXPECT_EQ(KeboText({KeboBlockName("X"),
                      {IntField("a", 1), FloatField("f", 2.0f), CharField("c", '\n')}}),
            "kebo v2_X {\n  int a = 1;\n  float f = 2.0;\n  char c = 10;\n}\n");
  // KEBO cannot state a float array, nor any array after a float keyword.
  EXPECT_THROW(KeboText({"v2_X", {FloatArray("f", {1.0f})}}), std::invalid_argument);
  EXPECT_THROW(KeboText({"v2_X", {FloatField("f", 1.0f), StringArray("s", {"a"})}}),
               std::invalid_argument);
  // Alone, the same char would be a number before any number keyword, which KEBO reports and
  // loses, so the writer refuses it.
  EXPECT_THROW(KeboText({"v2_X", {CharField("c", '\n')}}), std::invalid_argument);
  // A string may be quoted with either mark, so one holding both marks has no quoting the writer
  // accepts.
  EXPECT_THROW(MubeText({"M", {StringField("s", "both \" and '")}}), std::invalid_argument);
}

}  // namespace
