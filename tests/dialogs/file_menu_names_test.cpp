// The File menu's name rules: the extension forced onto saved names, which names would replace
// another file, base names and directories, and the window title with any length of host and file
// name (the host name itself is checked against `uname -n` on the window's title).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/file_menu_names.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

TEST(FileMenuNames, ExtensionIsForcedOntoTheBaseNameOnly) {
  const struct {
    const char *chosen, *saved;
  } cases[] = {
      {"run1", "run1.Z2P"},
      {"run1.Z2P", "run1.Z2P"},
      {"run1.txt", "run1.Z2P"},
      {"run1.z2p", "run1.Z2P"},  // case counts
      {"run1.", "run1.Z2P"},
      {"run.1.txt", "run.1.Z2P"},
      {"old.d/run1", "old.d/run1.Z2P"},  // a dot in a directory never counts
      {"old.d/run1.txt", "old.d/run1.Z2P"},
      {"/home/a.b/c.d/run1", "/home/a.b/c.d/run1.Z2P"},
      {"/home/user/run1.Z2P", "/home/user/run1.Z2P"},
      {"dir/.hidden", "dir/.Z2P"},
      {"", ".Z2P"},
  };
  for (const auto &c : cases) EXPECT_EQ(WithExtension(c.chosen, ".Z2P"), c.saved) << c.chosen;
  EXPECT_EQ(WithExtension("run1.txt", ""), "run1.txt");  // a pattern without extension
}

TEST(FileMenuNames, PatternExtensionIsTheTextFromTheLastDot) {
  EXPECT_EQ(PatternExtension("*.Z2P"), ".Z2P");
  EXPECT_EQ(PatternExtension("/a.b/*.tar.gz"), ".gz");
  EXPECT_EQ(PatternExtension("*"), "");
}

TEST(FileMenuNames, OnlyAnExistingFileOtherThanTheOwnOneIsReplaced) {
  namespace fs = std::filesystem;
  zolk::fixtures::ScratchDir dir;
  const std::string own = (dir / "own.Z2P").string(), other = (dir / "other.Z2P").string();
  std::ofstream(own) << "own\n";
  std::ofstream(other) << "other\n";
  fs::create_hard_link(own, dir / "hard.Z2P");
  fs::create_symlink(own, dir / "link.Z2P");
  fs::create_symlink(dir / "gone.Z2P", dir / "dangling.Z2P");
  const struct {
    std::string target, ownFile;
    bool replaces;
  } cases[] = {
      {(dir / "new.Z2P").string(), own, false},
      {(dir / "new.Z2P").string(), "", false},
      {other, own, true},
      {other, "", true},  // no own file yet
      {own, own, false},
      {(dir / "." / "own.Z2P").string(), own, false},  // the own file named otherwise
      {(dir / "hard.Z2P").string(), own, false},
      {(dir / "link.Z2P").string(), own, false},
      {(dir / "dangling.Z2P").string(), own, true},
      {other, (dir / "missing.Z2P").string(), true},  // an own name that holds no file
  };
  for (const auto &c : cases)
    EXPECT_EQ(ReplacesAnotherFile(c.target, c.ownFile), c.replaces)
        << c.target << " own " << c.ownFile;
}

TEST(FileMenuNames, BaseNameAndDirectory) {
  const struct {
    const char *path, *base, *directory;
  } cases[] = {
      {"untitled.Z2P", "untitled", "./"}, {"/data/jobs/run1.Z2P", "run1", "/data/jobs/"},
      {"old.d/run1", "run1", "old.d/"},   {"run.1.Z2P", "run.1", "./"},
      {"/data/", "", "/data/"},           {"", "", "./"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(BaseFileName(c.path), c.base) << c.path;
    EXPECT_EQ(BaseDirectory(c.path), c.directory) << c.path;
  }
}

TEST(FileMenuNames, TitleHoldsLongHostAndFileNamesWhole) {
  EXPECT_EQ(FileMenuTitle("ZOLKtoPDS", "kepler", "untitled.Z2P"),
            "ZOLKtoPDS - [kepler] - untitled.Z2P");
  EXPECT_EQ(FileMenuTitle("ZOLKtoPDS", "kepler", "/data/jobs/run1.Z2P"),
            "ZOLKtoPDS - [kepler] - run1.Z2P");
  const std::string host(64, 'h');
  const std::string file = std::string(300, 'f') + ".Z2P";
  EXPECT_EQ(FileMenuTitle("ZOLKtoPDS", host, "/" + std::string(200, 'd') + "/" + file),
            "ZOLKtoPDS - [" + host + "] - " + file);
}

}  // namespace
