// The File menu's name rules: extension, replaced files, base name and directory, window title.
#include "dialogs/file_menu_names.h"

#include <sys/stat.h>
#include <sys/utsname.h>

namespace {

// The index where the base name of path starts (behind its last '/').
size_t BaseStart(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The index of the last '.' of the base name of path; npos when it has none.
size_t ExtensionStart(const std::string &path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < BaseStart(path) ? std::string::npos : dot;
}

}  // namespace

std::string PatternExtension(const std::string &pattern) {
  const size_t dot = pattern.rfind('.');
  return dot == std::string::npos ? std::string() : pattern.substr(dot);
}

std::string WithExtension(const std::string &name, const std::string &extension) {
  if (extension.empty()) return name;
  const size_t dot = ExtensionStart(name);
  if (dot == std::string::npos) return name + extension;
  if (name.compare(dot, std::string::npos, extension) == 0) return name;
  return name.substr(0, dot) + extension;
}

bool ReplacesAnotherFile(const std::string &target, const std::string &ownFile) {
  struct stat found;
  if (lstat(target.c_str(), &found) != 0) return false;
  struct stat own, followed;
  if (ownFile.empty() || stat(ownFile.c_str(), &own) != 0 || stat(target.c_str(), &followed) != 0)
    return true;
  return followed.st_dev != own.st_dev || followed.st_ino != own.st_ino;
}

std::string BaseFileName(const std::string &path) {
  const size_t start = BaseStart(path);
  const size_t dot = ExtensionStart(path);
  return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string BaseDirectory(const std::string &path) {
  const size_t start = BaseStart(path);
  return start == 0 ? std::string("./") : path.substr(0, start);
}

std::string FileMenuTitle(const std::string &program, const std::string &host,
                          const std::string &fileName) {
  return program + " - [" + host + "] - " + fileName.substr(BaseStart(fileName));
}

std::string HostNodeName() {
  struct utsname names;
  if (uname(&names) != 0) return std::string();
  return names.nodename;
}
