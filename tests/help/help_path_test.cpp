// Help path: the directories it is built from (ORMAK_HOME, LIBHELPPATH, the default list) and
// the search of a help URL along it, plain file before compressed one, directory by directory.
#include "help/help_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "help/help_testing.h"
#include "tests/help/help_test_support.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using help_test::ScopedCwd;
using help_test::WriteFile;
using zolk::fixtures::ScopedEnv;
using zolk::fixtures::ScratchDir;

// The default entries, in this order, that end every built path after any entries taken from
// ORMAK_HOME and LIBHELPPATH.
const std::vector<std::string> kDefaults = {"/usr/local/help/", "../help/", "help/",
                                            "../images/",       "images/",  "./"};

// first is taken by value, so the joined copy is returned and the caller's list is left as it was.
std::vector<std::string> Plus(std::vector<std::string> first,
                              const std::vector<std::string> &rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// Entries 1 on of the help path; entry 0 must be null and the array null-ended.
std::vector<std::string> EntriesAfterCurrent() {
  // Entry 0 is the slot path_add_current fills with the current directory. A fresh path has it
  // null, so entries are read from index 1 up to the null end.
  const char *const *path = path_the_helppath();
  EXPECT_NE(path, nullptr);
  if (!path) return {};
  EXPECT_EQ(path[0], nullptr);
  std::vector<std::string> entries;
  for (const char *const *entry = path + 1; *entry; ++entry) entries.push_back(*entry);
  return entries;
}

TEST(HelpPath, BuiltFromOrmakHomeLibhelppathAndTheDefaults) {
  // ORMAK_HOME adds its html/ and html//pics/ entries, the doubled slash kept as built.
  // LIBHELPPATH is split at colons, empty pieces are dropped and each piece gets a trailing slash,
  // so "/a:/b/::c" gives "/a/", "/b/", "c/".
  const struct {
    const char *ormak_home;
    const char *libhelppath;
    std::vector<std::string> entries;
  } cases[] = {
      {"/opt/o", nullptr, Plus({"/opt/o/html/", "/opt/o/html//pics/"}, kDefaults)},
      {nullptr, nullptr, kDefaults},
      {nullptr, "/a:/b/::c", Plus({"/a/", "/b/", "c/"}, kDefaults)},
      {"/opt/o", "/a", Plus({"/opt/o/html/", "/opt/o/html//pics/", "/a/"}, kDefaults)},
  };
  for (const auto &c : cases) {
    ScopedEnv home("ORMAK_HOME", c.ormak_home);
    ScopedEnv extra("LIBHELPPATH", c.libhelppath);
    path_reset_for_tests();
    // After the reset no path exists until path_init_helppath builds one.
    EXPECT_EQ(path_the_helppath(), nullptr);
    path_init_helppath();
    EXPECT_EQ(EntriesAfterCurrent(), c.entries)
        << (c.ormak_home ? c.ormak_home : "-") << " " << (c.libhelppath ? c.libhelppath : "-");
  }
  // Built once: a later change of the environment is not seen.
  ScopedEnv extra("LIBHELPPATH", "/later");
  path_init_helppath();
  // These are the last case's 9 entries: two from ORMAK_HOME, one from "/a" and the six defaults.
  // A rebuild would have added "/later/" as a tenth.
  EXPECT_EQ(EntriesAfterCurrent().size(), 9u);
  path_reset_for_tests();
}

class HelpPathSearch : public ::testing::Test {
 protected:
  HelpPathSearch()
      : first_(scratch_ / "first"),
        second_(scratch_ / "second"),
        no_home_("ORMAK_HOME", nullptr),
        libhelppath_("LIBHELPPATH", (first_ + ":" + second_).c_str()) {
    // Clears any path left by an earlier test, so only this fixture's environment can shape the
    // one searched.
    path_reset_for_tests();
  }
  ~HelpPathSearch() override { path_reset_for_tests(); }

  // The constructor relies on this declaration order: scratch_ before the two paths made from it,
  // and both paths before libhelppath_, whose value joins them.
  ScratchDir scratch_;
  std::string first_, second_;
  ScopedEnv no_home_, libhelppath_;
};

TEST_F(HelpPathSearch, FindsTheFileInTheFirstDirectoryThatHoldsIt) {
  WriteFile(first_ + "/a.html", "1");
  WriteFile(second_ + "/a.html", "2");
  WriteFile(first_ + "/b.html.gz", "1");
  WriteFile(second_ + "/b.html", "2");
  WriteFile(second_ + "/c.html", "2");
  WriteFile(scratch_ / "abs.html", "/");
  WriteFile(scratch_ / "packed.html.gz", "/");
  std::string root = scratch_.path().string();

  // Search goes directory by directory and, within each, plain file before compressed one, so
  // b.html is found as first_'s b.html.gz although second_ holds a plain b.html. A "file:" prefix
  // and a "#" anchor are stripped. Absolute names are only tried as given, with ".gz" as fallback,
  // never along the path.
  const struct {
    std::string url;
    std::optional<std::string> file;
  } cases[] = {
      {"a.html", first_ + "/a.html"},
      {"b.html", first_ + "/b.html.gz"},
      {"file:c.html#part", second_ + "/c.html"},
      {root + "/abs.html", root + "/abs.html"},
      {root + "/packed.html", root + "/packed.html.gz"},
      {"file:" + root + "/abs.html", root + "/abs.html"},
      {root + "/a.html", std::nullopt},  // an absolute name is not searched for
      {"missing.html", std::nullopt},
      {"./missing.html", std::nullopt},
      {"#only-an-anchor", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(path_get_helppath(c.url.c_str()), c.file) << c.url;
  // A null URL finds no file.
  EXPECT_EQ(path_get_helppath(nullptr), std::nullopt);
}

TEST_F(HelpPathSearch, CompressedFileInTheRelativeHelpDirectory) {
  WriteFile(scratch_ / "help" / "x.html.gz", "gz");
  ScopedCwd cwd(scratch_.path());
  // No LIBHELPPATH entry holds x.html; the relative default "help/" finds it from this working
  // directory, and the name comes back relative as well.
  EXPECT_EQ(path_get_helppath("x.html"), "help/x.html.gz");
}

TEST_F(HelpPathSearch, CurrentDirectoryIsSearchedFirst) {
  WriteFile(first_ + "/a.html", "1");
  WriteFile(scratch_ / "current" / "a.html", "0");
  // A null directory leaves entry 0 unset, so first_'s copy is still the one found.
  path_add_current(nullptr);
  EXPECT_EQ(path_get_helppath("a.html"), first_ + "/a.html");
  path_add_current((scratch_ / "current").c_str());
  // The stored entry gets a trailing slash, like every other entry.
  EXPECT_EQ(std::string(path_the_helppath()[0]), (scratch_ / "current/").string());
  EXPECT_EQ(path_get_helppath("a.html"), (scratch_ / "current/a.html").string());
}

}  // namespace
