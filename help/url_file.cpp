// URL and file helpers of the help library (see url_file.h).
#include "help/url_file.h"

#include <cctype>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kFileScheme[] = "file:";

std::string WithoutFileScheme(const char *url) {
  size_t prefix = std::strlen(kFileScheme);
  // Only an exact lower-case "file:" at the very start is removed.
  return std::strncmp(url, kFileScheme, prefix) == 0 ? url + prefix : url;
}

bool EndsWith(const std::string &text, const char *suffix) {
  size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

bool IsDirectory(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string get_file(const char *url) {
  if (!url) return std::string();
  std::string file = WithoutFileScheme(url);
  // The test looks at url, not at the stripped name: "./a#b" keeps "#b", while "file:./a#b"
  // becomes "./a".
  if (url[0] != '.' && url[0] != '/') file = file.substr(0, file.find('#'));
  return file;
}

const char *get_anchor(const char *url) {
  if (!url) return nullptr;
  const char *hash = std::strchr(url, '#');
  // Without "#" the result points at url's terminating NUL, an empty text, so a non-null url never
  // gives null.
  return hash ? hash + 1 : url + std::strlen(url);
}

char *convert_newlines_to_spaces(char *text) {
  if (!text) return nullptr;
  size_t skip = 0;
  while (text[skip] && std::isspace(static_cast<unsigned char>(text[skip]))) ++skip;
  // The + 1 moves the NUL too. memmove is used because source and target overlap.
  std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  for (char *p = text; *p; ++p)
    if (*p == '\n') *p = ' ';
  return text;
}

std::optional<std::string> get_file_and_strip_path(const char *url) {
  if (!url) return std::nullopt;
  std::string file = get_file(url);
  if (IsDirectory(file)) return std::nullopt;
  // With no "/", rfind gives npos and npos + 1 wraps to 0, so the whole name is kept: "a/b/c.html"
  // gives "c.html", and "c.html" stays "c.html".
  return file.substr(file.rfind('/') + 1);
}

std::optional<std::string> get_path(const char *url) {
  if (!url) return std::nullopt;
  std::string path = WithoutFileScheme(url);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISDIR(info.st_mode)) {
    if (!EndsWith(path, "/")) path += '/';
    return path;
  }
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string("./");
  // The "/" is kept: "/usr/x.html" gives "/usr/".
  return path.substr(0, slash + 1);
}

int file_type(const char *path) {
  struct stat info;
  // stat follows links, and access checks readability with the real ids, so a file that exists but
  // cannot be read reports kFileMissing.
  if (!path || stat(path, &info) != 0 || access(path, R_OK) != 0) return kFileMissing;
  if (S_ISDIR(info.st_mode)) return kFileDirectory;
  if (!S_ISREG(info.st_mode)) return 0;
  std::string name = path;
  int type = EndsWith(name, ".html") || EndsWith(name, ".html.gz") ? kFileHtml
             : EndsWith(name, ".gif")                              ? kFileGif
                                                                   : kFileOther;
  // Only regular files reach this test, so a directory never carries kFileExecutable.
  if (access(path, X_OK) == 0) type |= kFileExecutable;
  return type;
}
