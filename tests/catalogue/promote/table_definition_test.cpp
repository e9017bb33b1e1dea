// The rewrite of MySQL table definitions into SQLite statements.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/promote/table_definition.h"

namespace {

// One table case: what labels failures, definition is the MySQL text, local is the table name to
// write, understood is the expected return value, and statements is the expected output when it
// succeeds.
struct Rewrite {
  const char *what;
  std::string definition;
  std::string local;
  bool understood;
  std::string statements;
};

TEST(SqliteTableStatements, RewritesTableNameOptionsAndKeyLines) {
  // Case one shows the rewrite: backticks go, the table name becomes the local name, the table
  // statement is closed with ");" and each KEY line becomes "CREATE INDEX <local>_index1 ON
  // <local>(columns);". Case two shows that the options after the final ")" are dropped.
  const Rewrite cases[] = {
      {"one key line: the table statement, then its index",
       "CREATE TABLE `hd_entries` (\n  `data_key` int(10) unsigned NOT NULL default '0',\n"
       "  `b_yr` smallint(6) NOT NULL,\n  `archive_date` timestamp(14) NOT NULL,\n"
       "  KEY `hd_key` (`data_key`,`b_yr`)\n) TYPE=MyISAM",
       "hd_entries", true,
       "CREATE TABLE hd_entries(\n  data_key int(10) unsigned NOT NULL default '0',\n"
       "  b_yr smallint(6) NOT NULL,\n  archive_date timestamp(14) NOT NULL);\n"
       "  CREATE INDEX hd_entries_index1 ON hd_entries(data_key,b_yr);"},
      {"no key: the options go, the local name comes in",
       "CREATE TABLE `m_entries` (\n  `a` int(11) DEFAULT NULL\n) ENGINE=InnoDB DEFAULT "
       "CHARSET=latin1",
       "m_copy", true, "CREATE TABLE m_copy(\n  a int(11) DEFAULT NULL\n)"},
      {"a primary key keeps PRIMARY and has no index name",
       "CREATE TABLE `t` (\n  `a` int(11) NOT NULL,\n  PRIMARY KEY (`a`)\n) ENGINE=InnoDB", "t",
       false, ""},
      {"no closing parenthesis", "CREATE TABLE `t` x", "t", false, ""},
      {"no table name", "CREATE TABLE()", "t", false, ""},
      {"empty", "", "t", false, ""},
  };
  for (const Rewrite &c : cases) {
    // The "untouched" sentinel checks that a definition that is not understood leaves the output
    // string as it was.
    std::string statements = "untouched";
    EXPECT_EQ(c.understood, SqliteTableStatements(c.definition, c.local, &statements)) << c.what;
    EXPECT_EQ(c.understood ? c.statements : "untouched", statements) << c.what;
  }
}

// Both key lines get the suffix "_index1", so the expected count below is 2.
TEST(SqliteTableStatements, EveryIndexIsNumberedOneAndALocalNameWithKeyEnds) {
  // Two key lines give two indexes of the same name (SQLite refuses the second).
  std::string statements;
  ASSERT_TRUE(
      SqliteTableStatements("CREATE TABLE `t` (\n  `a` int,\n  `b` int,\n  KEY `ka` "
                            "(`a`),\n  KEY `kb` (`b`)\n) ENGINE=X",
                            "c", &statements));
  // This counts occurrences of "c_index1 ON c" by searching again from one past each hit.
  EXPECT_EQ(2u, [&] {
    size_t n = 0;
    for (size_t at = statements.find("c_index1 ON c"); at != std::string::npos;
         at = statements.find("c_index1 ON c", at + 1))
      ++n;
    return n;
  }());
  // A local name holding "KEY" is passed over, not rewritten again and again.
  EXPECT_TRUE(SqliteTableStatements("CREATE TABLE `t` (\n  `a` int,\n  KEY `k` (`a`)\n) ENGINE=X",
                                    "MYKEY", &statements));
}

}  // namespace
