// Gulvane stand-in: the data fetch program. Called as
//   Gulvane server kind project mission experiment instrument virtual year day msec
//           pre post xxx name flag
// it logs its arguments (STANDIN_LOG), fails (exit 1) for a server listed in
// GULVANE_FAIL_SERVERS, and otherwise puts the requested file where the configuration says:
// header "H", data "D" and description "V" / "V.v3" files under the source's PostTimePath,
// the KEBO file "P" under its KeboPath. The file is copied from the directory GULVANE_STORE
// when that is set (exit 3 when the store lacks it); otherwise a small text file is written.
// The file is written under a name private to this process and then renamed into place, so
// that runs fetching the same file at once never write through one name and a reader never
// sees half a file. The private name is ".<file>.<host>.<pid>.part", created exclusively and
// never through a link; when something lies there already (a process of the same id on another
// host of the same name, or in another pid namespace, or anything planted), it is left alone
// and ".<file>.<host>.<pid>-<8 random hex digits>.part" is tried instead. GULVANE_DELAY
// (seconds, a fraction allowed) makes each fetch that long, the wait between writing the private
// copy and renaming it, as a slow archive would. It removes its
// private copy however it ends, as a careful fetch program does: ended by SIGTERM, SIGINT, SIGHUP
// or SIGQUIT, or failing (exit 1) when a write fails, past the file-size limit too.
// With GULVANE_ASK set it first asks for that text on the terminal (/dev/tty), as a copy over ssh
// asks for a password, and fails (exit 1) on another answer or without a terminal.
// Two switches make it a careless fetch program that writes straight under the file's name:
// GULVANE_STRAIGHT (any value) writes the first half, waits GULVANE_DELAY and writes the rest;
// from a server listed in GULVANE_HALF_FAIL_SERVERS it writes the first half and fails (exit 1).
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "tools/standins/private_copies.h"
#include "tools/standins/standin_log.h"

namespace fs = std::filesystem;

namespace {

enum { kArgs = 16, kExitFailed = 1, kExitUsage = 2, kExitNotInStore = 3 };

struct Request {
  std::string kind;
  const char *names[5];
  long year, day, msec;
};

// The archive file name of a request, e.g. ABC20040050102H; empty for an unknown kind.
std::string FileName(const Request &r) {
  std::string suffix;
  if (r.kind == "H" || r.kind == "D")
    suffix = r.kind;
  else if (r.kind == "V")
    suffix = "I";
  else if (r.kind == "V.v3")
    suffix = "V.v3";
  else if (r.kind == "P")
    return std::string(r.names[4]) + ".kebo.v2";
  else
    return "";
  char time[32];
  std::snprintf(time, sizeof time, "%04ld%03ld%02ld%02ld", r.year, r.day, r.msec / 3600000,
                (r.msec % 3600000) / 60000);
  return r.names[4] + std::string(time) + suffix;
}

// How many names with a random part are tried once the first private name is taken.
constexpr int kRandomNameTries = 8;

// This host's name as a part of a file name: characters other than letters, digits and '-'
// become '_'.
std::string HostPart() {
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "host";
  std::string part(host);
  for (char &c : part)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  return part;
}

// The private name of try number attempt (from 0) of target's private copy.
fs::path PartialName(const fs::path &target, int attempt) {
  std::string process = HostPart() + "." + std::to_string(getpid());
  if (attempt > 0) {
    char random[16];
    std::snprintf(random, sizeof random, "-%08x", static_cast<unsigned>(std::random_device()()));
    process += random;
  }
  return target.parent_path() / ("." + target.filename().string() + "." + process + ".part");
}

// Creates target's private copy under the first of its private names that is free: the open
// descriptor with its name in *partial, or -1 with errno set. Named by process id only and
// opened through whatever lay there, the copy once went through a planted link, or into the copy
// of a process of the same id on another host sharing the archive; now neither is touched.
int CreatePartialCopy(const fs::path &target, fs::path *partial) {
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt <= kRandomNameTries; ++attempt) {
    *partial = PartialName(target, attempt);
    fd = CreatePrivateCopy(partial->string(), 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

// Asks for expected on the terminal: true when the answer is expected.
bool AnsweredOnTerminal(const char *expected) {
  FILE *terminal = std::fopen("/dev/tty", "r+");
  if (!terminal) return false;
  std::fputs("Password: ", terminal);
  std::fflush(terminal);
  char answer[256] = {};
  const bool read = std::fgets(answer, sizeof answer, terminal) != nullptr;
  std::fclose(terminal);
  answer[std::strcspn(answer, "\n")] = '\0';
  return read && std::strcmp(answer, expected) == 0;
}

// The text of the file fetched as target: the store's file of its name when GULVANE_STORE is
// set (false, said on standard error, when the store lacks it), else a small text.
bool FileText(const fs::path &target, std::string *text) {
  const char *store = std::getenv("GULVANE_STORE");
  if (!store) {
    *text = "fetched by Gulvane: " + target.filename().string() + "\n";
    return true;
  }
  const fs::path source = fs::path(store) / target.filename();
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Gulvane: %s is not in the store\n", source.c_str());
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  return true;
}

// Writes bytes [from, to) of text to fd: true when all were written.
bool WriteRange(int fd, const std::string &text, size_t from, size_t to) {
  while (from < to) {
    const ssize_t written = write(fd, text.data() + from, to - from);
    if (written <= 0) return false;
    from += static_cast<size_t>(written);
  }
  return true;
}

// Writes text as target's private copy, made anew: no error when all of it was written, with
// the copy's name in *partial (empty when none was made).
std::error_code WritePartialCopy(const fs::path &target, const std::string &text,
                                 fs::path *partial) {
  const int fd = CreatePartialCopy(target, partial);
  if (fd < 0) {
    partial->clear();
    return std::error_code(errno, std::generic_category());
  }
  const bool written = WriteRange(fd, text, 0, text.size());
  const int writeError = errno;
  close(fd);
  return written ? std::error_code() : std::error_code(writeError, std::generic_category());
}

int Place(const fs::path &target) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  std::string text;
  if (!FileText(target, &text)) return kExitNotInStore;
  fs::path partial;
  error = WritePartialCopy(target, text, &partial);
  if (!error) WaitAsASlowArchive("GULVANE_DELAY");
  if (!error) fs::rename(partial, target, error);
  if (error) {
    std::error_code ignored;
    if (!partial.empty()) fs::remove(partial, ignored);
    std::fprintf(stderr, "Gulvane: cannot write %s: %s\n", target.c_str(), error.message().c_str());
    return kExitFailed;
  }
  return 0;
}

// Writes the file straight under its name, from the store (or a small text without one): the
// first half, then, unless it stops halfway (and fails), the GULVANE_DELAY wait and the rest.
int PlaceStraight(const fs::path &target, bool stopHalfway) {
  std::string text;
  if (!FileText(target, &text)) return kExitNotInStore;
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const size_t half = text.size() / 2;
  bool written = fd >= 0 && WriteRange(fd, text, 0, half);
  if (written && !stopHalfway) {
    WaitAsASlowArchive("GULVANE_DELAY");
    written = WriteRange(fd, text, half, text.size());
  }
  if (fd >= 0) close(fd);
  return written && !stopHalfway ? 0 : kExitFailed;
}

}  // namespace

int main(int argc, char **argv) {
  GuardPrivateCopies();
  LogInvocation(argc, argv);
  if (argc != kArgs) {
    std::fprintf(stderr, "Gulvane: expected %d arguments, got %d\n", kArgs - 1, argc - 1);
    return kExitUsage;
  }
  if (ServerIsListed("GULVANE_FAIL_SERVERS", argv[1])) return kExitFailed;
  const char *asked = std::getenv("GULVANE_ASK");
  if (asked && !AnsweredOnTerminal(asked)) return kExitFailed;
  Request r{argv[2],
            {argv[3], argv[4], argv[5], argv[6], argv[7]},
            std::atol(argv[8]),
            std::atol(argv[9]),
            std::atol(argv[10])};
  std::string name = FileName(r);
  if (name.empty()) {
    std::fprintf(stderr, "Gulvane: unknown kind '%s'\n", argv[2]);
    return kExitUsage;
  }
  CfgInit();
  const char *dir =
      CfgGetPath(r.kind == "P" ? "KeboPath" : "PostTimePath", r.names[0], r.names[1], r.names[2],
                 r.names[3], r.names[4], static_cast<const char *>(nullptr));
  if (!dir) {
    std::fprintf(stderr, "Gulvane: no directory configured for %s\n", name.c_str());
    return kExitFailed;
  }
  const fs::path target = fs::path(dir) / name;
  const bool stopHalfway = ServerIsListed("GULVANE_HALF_FAIL_SERVERS", argv[1]);
  if (stopHalfway || std::getenv("GULVANE_STRAIGHT")) return PlaceStraight(target, stopHalfway);
  return Place(target);
}
