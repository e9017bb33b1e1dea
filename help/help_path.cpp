// The help path (see help_path.h).
#include "help/help_path.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "help/help_testing.h"
#include "help/url_file.h"

namespace {

// Items are separated by colons. The relative ones are resolved against the process's current
// directory at the moment of each search, since access() resolves them then.
const char kDefaultHelpPath[] = "/usr/local/help:../help:help:../images:images:.";

// entries holds pointers into current and directories, so every change to either must be followed
// by RebuildEntries. directories is filled only while the path is built.
struct HelpPath {
  bool built = false;
  std::optional<std::string> current;    // entry 0
  std::vector<std::string> directories;  // entries 1 on
  std::vector<const char *> entries;     // the null-ended view of both
};

HelpPath &ThePath() {
  static HelpPath path;
  return path;
}

// Example: "help" becomes "help/", while "/usr/local/help/" stays as it is.
std::string AsDirectory(std::string text) {
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

void RebuildEntries(HelpPath &path) {
  path.entries.clear();
  // Entry 0 is kept as a null when no current directory is set, so the directory entries always
  // start at index 1.
  path.entries.push_back(path.current ? path.current->c_str() : nullptr);
  for (const std::string &directory : path.directories) path.entries.push_back(directory.c_str());
  path.entries.push_back(nullptr);
}

bool Readable(const std::string &file) { return access(file.c_str(), R_OK) == 0; }

// file when readable, else file with ".gz" when that is.
std::optional<std::string> ReadablePlainOrCompressed(const std::string &file) {
  if (Readable(file)) return file;
  std::string compressed = file + ".gz";
  if (Readable(compressed)) return compressed;
  return std::nullopt;
}

}  // namespace

void path_init_helppath() {
  HelpPath &path = ThePath();
  if (path.built) return;
  std::string list = kDefaultHelpPath;
  // LIBHELPPATH items go before the default list. Both come after the two ORMAK_HOME directories
  // pushed below.
  if (const char *extra = std::getenv("LIBHELPPATH")) list = std::string(extra) + ":" + list;
  if (const char *home = std::getenv("ORMAK_HOME")) {
    std::string html = std::string(home) + "/html/";
    path.directories.push_back(html);
    path.directories.push_back(html + "/pics/");
  }
  size_t start = 0;
  // The <= lets the item after the last colon be read. Empty items, as in "a::b" or after a
  // trailing colon, fail the colon > start test below, so "a::b:" gives just "a/" and "b/".
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    if (colon > start) path.directories.push_back(AsDirectory(list.substr(start, colon - start)));
    start = colon + 1;
  }
  path.built = true;
  RebuildEntries(path);
}

std::optional<std::string> path_get_helppath(const char *url) {
  if (!url) return std::nullopt;
  path_init_helppath();
  std::string file = get_file(url);
  if (file.empty()) return std::nullopt;
  // Names starting with "/" or "." are checked only as given, never along the help path.
  if (file[0] == '/' || file[0] == '.') return ReadablePlainOrCompressed(file);
  const HelpPath &path = ThePath();
  if (path.current)
    if (auto found = ReadablePlainOrCompressed(*path.current + file)) return found;
  for (const std::string &directory : path.directories)
    if (auto found = ReadablePlainOrCompressed(directory + file)) return found;
  return std::nullopt;
}

void path_add_current(const char *directory) {
  if (!directory) return;
  path_init_helppath();
  HelpPath &path = ThePath();
  path.current = AsDirectory(directory);
  RebuildEntries(path);
}

const char *const *path_the_helppath() {
  const HelpPath &path = ThePath();
  return path.built ? path.entries.data() : nullptr;
}

// Replacing the whole object frees the strings, so pointers returned by earlier path_the_helppath
// calls must not be used after it.
void path_reset_for_tests() { ThePath() = HelpPath(); }
