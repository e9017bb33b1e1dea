// RealTimeAcquisition stand-in: the acquisition system that keeps a source's newest data in its
// fixed real-time files. Each run replaces the named files as the acquisition system does: it
// writes the new contents to a fresh file beside the target and renames it over the target, so
// the target gets a new inode.
//
//   RealTimeAcquisition [--delay-ms N] TARGET SOURCE BYTES [TARGET SOURCE BYTES ...]
//
// For each triple the first BYTES bytes of SOURCE (all of it for -1) become the new TARGET, in
// the order given (a header file is given before its data file). With --delay-ms the files are
// replaced after that many milliseconds, so that a reader can already be waiting. Exit status
// 0, or 1 with a message on standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

bool ReadPrefix(const std::string &path, long bytes, std::string *contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes >= 0 && size_t(bytes) < contents->size()) contents->resize(size_t(bytes));
  return true;
}

bool WriteAll(int fd, const std::string &contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += size_t(wrote);
  }
  return true;
}

// Writes contents beside target under a name of its own and renames it over target.
bool Replace(const std::string &target, const std::string &contents) {
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(&temporary[0]);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, contents) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: RealTimeAcquisition [--delay-ms N] TARGET SOURCE BYTES [TARGET SOURCE BYTES ...]\n");
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  int first = 1;
  long delay_ms = 0;
  if (argc > 2 && std::strcmp(argv[1], "--delay-ms") == 0) {
    delay_ms = std::strtol(argv[2], nullptr, 10);
    first = 3;
  }
  if (argc - first < 3 || (argc - first) % 3 != 0) return Usage();
  if (delay_ms > 0) usleep(useconds_t(delay_ms * 1000));
  for (int i = first; i < argc; i += 3) {
    std::string contents;
    if (!ReadPrefix(argv[i + 1], std::strtol(argv[i + 2], nullptr, 10), &contents)) {
      std::fprintf(stderr, "RealTimeAcquisition: cannot read %s\n", argv[i + 1]);
      return 1;
    }
    if (!Replace(argv[i], contents)) {
      std::fprintf(stderr, "RealTimeAcquisition: cannot replace %s: %s\n", argv[i],
                   std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
