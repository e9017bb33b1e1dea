// The shared objects a run loads (see loaded_objects.h).
#include "tests/app/loaded_objects.h"

#include <regex>
#include <sstream>

namespace e2e {

std::vector<std::string> LoadedObjects(const std::string &err) {
  // Matches loader lines such as "  123:\tfile=libz.so.1 [0];  needed by ...", capturing the
  // process id and the object's name.
  static const std::regex kLoaded(
      R"(^\s*(\d+):\s+file=(\S+) \[\d+\];  (needed|dynamically loaded) by)");
  std::vector<std::string> objects;
  std::string program;  // the process id of the program
  std::istringstream lines(err);
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, match, kLoaded)) continue;
    // The first process id seen is taken as the program's; lines with other ids, from processes it
    // starts, are skipped.
    if (program.empty()) program = match[1];
    if (match[1] == program) objects.push_back(match[2]);
  }
  return objects;
}

std::vector<std::string> ObjectsNamed(const std::vector<std::string> &objects,
                                      const std::string &pattern) {
  // (^|/) anchors the pattern at the name's start or just after a "/", so "/usr/lib/libXm.so.4"
  // matches lib(Xm|Xt|X11)\.so but "/usr/lib/xlibXm.so" does not.
  const std::regex name("(^|/)" + pattern);
  std::vector<std::string> found;
  for (const std::string &object : objects)
    if (std::regex_search(object, name)) found.push_back(object);
  return found;
}

}  // namespace e2e
