// URL and file helpers: the file and anchor of a URL, the directory of a path, and the kind of
// file a path names.
#include "help/url_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/help/help_test_support.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using help_test::ScopedCwd;
using help_test::WriteFile;
using zolk::fixtures::ScratchDir;

// get_file removes a leading "file:" and the anchor after "#". A path starting with "/" or "./"
// keeps every "#", though "file:/d/x.html#part" still loses its anchor. A URL that is only an
// anchor gives "", as null does.
TEST(UrlFile, GetFileDropsTheSchemeAndTheAnchorOfRelativeUrls) {
  const struct {
    const char *url;
    const char *file;
  } cases[] = {
      {"x.html", "x.html"},
      {"x.html#part", "x.html"},
      {"file:x.html#part", "x.html"},
      {"file:/d/x.html#part", "/d/x.html"},  // the URL itself begins with "f"
      {"/d/x#1.html", "/d/x#1.html"},        // a path keeps every "#"
      {"./x#1.html", "./x#1.html"},
      {"#part", ""},
  };
  // Streaming c.url names the failing case in the test output.
  for (const auto &c : cases) EXPECT_EQ(get_file(c.url), c.file) << c.url;
  EXPECT_EQ(get_file(nullptr), "");
}

TEST(UrlFile, GetAnchorIsTheTextAfterTheFirstHash) {
  // Only the first "#" splits, so later hashes stay in the anchor.
  EXPECT_STREQ(get_anchor("x.html#a#b"), "a#b");
  const char *plain = "x.html";
  // With no "#" the result is not null but the terminating NUL of the same string: "x.html" has 6
  // characters, so plain + 6.
  EXPECT_EQ(get_anchor(plain), plain + 6);
  EXPECT_EQ(get_anchor(nullptr), nullptr);
}

TEST(UrlFile, ConvertNewlinesToSpaces) {
  char text[] = " \t\n first\nsecond\n";
  // The conversion works in place and returns its argument. Leading blanks, tabs and newlines are
  // dropped by moving the text forward, and the remaining newlines become spaces, including the
  // trailing one ("second\n" gives "second ").
  EXPECT_EQ(convert_newlines_to_spaces(text), text);
  EXPECT_STREQ(text, "first second ");
  char blank[] = " \n ";
  // Text that is only whitespace becomes empty.
  EXPECT_STREQ(convert_newlines_to_spaces(blank), "");
  EXPECT_EQ(convert_newlines_to_spaces(nullptr), nullptr);
}

TEST(UrlFile, FileAndDirectoryOfAPath) {
  ScratchDir scratch;
  std::string dir = scratch.path().string();
  WriteFile(scratch / "page.html", "<p>");
  // The working directory moves into the scratch directory so that the relative "page.html" names
  // the written file.
  ScopedCwd cwd(scratch.path());

  // The result is the bare file name, with the scheme, directory and anchor removed. A directory
  // or null has no file, so it gives nullopt.
  EXPECT_EQ(get_file_and_strip_path(("file:" + dir + "/page.html#top").c_str()), "page.html");
  EXPECT_EQ(get_file_and_strip_path("page.html"), "page.html");
  EXPECT_EQ(get_file_and_strip_path(dir.c_str()), std::nullopt);
  EXPECT_EQ(get_file_and_strip_path(nullptr), std::nullopt);

  const struct {
    std::string url;
    std::optional<std::string> path;
  } cases[] = {
      {dir, dir + "/"},           {dir + "/", dir + "/"},
      {"file:" + dir, dir + "/"}, {dir + "/page.html", dir + "/"},
      {"page.html", "./"},        {dir + "/missing.html", std::nullopt},
  };
  // get_path ends with "/". A directory is its own path, a relative file gives "./", and a file
  // that does not exist gives nullopt.
  for (const auto &c : cases) EXPECT_EQ(get_path(c.url.c_str()), c.path) << c.url;
  EXPECT_EQ(get_path(nullptr), std::nullopt);
}

TEST(UrlFile, FileTypeTable) {
  ScratchDir scratch;
  const struct {
    const char *name;
    mode_t mode;
    int type;
  } files[] = {
      {"run.html", 0755, kFileHtml | kFileExecutable},  // 33
      {"page.html", 0644, kFileHtml},
      {"page.html.gz", 0644, kFileHtml},
      {"pic.gif", 0644, kFileGif},
      {"pic.gif.sh", 0755, kFileOther | kFileExecutable},
      {"notes.txt", 0644, kFileOther},
  };
  // Each file is written with its mode first, because the executable flag comes from the
  // permission bits. The kind comes from the name: ".html.gz" still counts as HTML, while
  // "pic.gif.sh" is not a GIF.
  for (const auto &f : files) {
    WriteFile(scratch / f.name, "x", f.mode);
    EXPECT_EQ(file_type((scratch / f.name).c_str()), f.type) << f.name;
  }
  EXPECT_EQ(file_type(scratch.path().c_str()), kFileDirectory);
  EXPECT_EQ(file_type((scratch / "missing.html").c_str()), kFileMissing);
  EXPECT_EQ(file_type(nullptr), kFileMissing);
  // A device file gets no flag at all, not even kFileOther.
  EXPECT_EQ(file_type("/dev/null"), 0);
  // Permission bits do not hold back the superuser.
  if (geteuid() != 0) {
    // A file with mode 0 cannot be read, so it reports kFileMissing just as an absent file does.
    WriteFile(scratch / "secret.html", "x", 0);
    EXPECT_EQ(file_type((scratch / "secret.html").c_str()), kFileMissing);
  }
}

}  // namespace
