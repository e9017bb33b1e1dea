// The help client (see help_client.h).
#include "help/help_client.h"

// Xt's own declaration of Widget, which must agree with the one in help_client.h.
#include <X11/Intrinsic.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "help/help_path.h"
#include "help/help_testing.h"

namespace {

// One row of the resource table; value is a number or, for text rows, a text's address.
struct HelpResource {
  int key;
  int type;
  std::intptr_t value;
};

constexpr int kResourceCount = 5;
using ResourceTable = std::array<HelpResource, kResourceCount>;

ResourceTable InitialResources() {
  return {{{0, 1, reinterpret_cast<std::intptr_t>("Libhelp")},
           {1, 2, 0},
           {2, 1, 0},
           {3, 1, 0},
           {kHelpViewerKindKey, 0, kHelpViewerServer}}};
}

struct ClientState {
  ResourceTable resources = InitialResources();
  pid_t viewer = 0;
  std::string control_file;
  std::optional<std::string> home;
  std::string last_error;
};

ClientState &State() {
  static ClientState state;
  return state;
}

bool BrowserSelected() {
  for (const HelpResource &row : State().resources)
    if (row.key == kHelpViewerKindKey) return row.value == kHelpViewerBrowser;
  return false;
}

// Reports why a request is refused and keeps the reason for help_last_error.
int Refuse(const std::string &reason) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  State().last_error = reason;
  return -1;
}

// The home directory, copied from HOME on the first call that finds it set; null (with the
// warning) while it is unset or empty.
const std::string *HomeDirectory() {
  ClientState &state = State();
  if (!state.home) {
    const char *home = std::getenv("HOME");
    if (!home || !*home) {
      std::fprintf(stderr,
                   "help_control_file_name\twarning: called with null arg getenv (\"HOME\")"
                   " [file %s line %d]\n",
                   "help_client.cpp", __LINE__);
      return nullptr;
    }
    state.home = home;
  }
  return &*state.home;
}

int RefuseWithoutHome() {
  return Refuse("Help cannot be shown: can't get HOME environment, but need it");
}

// True while the viewer started last has not ended; an ended one is reaped.
bool ViewerRunning() {
  pid_t viewer = State().viewer;
  int status = 0;
  return viewer > 0 && waitpid(viewer, &status, WNOHANG | WUNTRACED) == 0;
}

// Writes text into name as a new file of the user's own: whatever stands at name (a stale
// control file, or a link planted there) is removed first, and creation is exclusive and does
// not follow links, so the text can only land in a file made here. 0, or the errno value.
int WriteControlFile(const std::string &name, const std::string &text) {
  if (unlink(name.c_str()) != 0 && errno != ENOENT) return errno;
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : EIO;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

enum : pid_t { kForkFailed = -1, kExecFailed = -2 };

// Runs argv[0], found along PATH, with argv in a child process. The child reports a failed
// exec through a pipe that a successful exec closes, so the caller learns of a missing program
// at once; such a child is reaped. The child's id, kForkFailed or kExecFailed.
pid_t StartProgram(char *const argv[]) {
  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0) return kForkFailed;
  pid_t pid = fork();
  if (pid < 0) {
    close(status_pipe[0]);
    close(status_pipe[1]);
    return kForkFailed;
  }
  if (pid == 0) {
    close(status_pipe[0]);
    execvp(argv[0], argv);
    int error = errno;
    ssize_t ignored = write(status_pipe[1], &error, sizeof error);
    (void)ignored;
    // _exit: the child must not flush the parent's stdio buffers or run its exit handlers.
    _exit(1);
  }
  close(status_pipe[1]);
  int error = 0;
  ssize_t got;
  do got = read(status_pipe[0], &error, sizeof error);
  while (got < 0 && errno == EINTR);
  close(status_pipe[0]);
  if (got > 0) {
    waitpid(pid, nullptr, 0);
    return kExecFailed;
  }
  return pid;
}

}  // namespace

int get_help(Widget, const char *topic) {
  if (!topic) return 0;
  State().last_error.clear();
  try {
    return help_display(topic);
  } catch (const std::bad_alloc &) {
    return Refuse("Error: malloc failed for doc.");
  }
}

const std::string &help_last_error() { return State().last_error; }

void help_set_resource(int key, int value) {
  for (HelpResource &row : State().resources)
    if (row.key == key) row.value = value;
}

int help_display(const char *topic) {
  if (!BrowserSelected() && ViewerRunning()) return help_send_to_viewer(topic);
  return help_start_viewer(topic);
}

int help_start_viewer(const char *topic) {
  if (!topic || !*topic) return 0;
  bool browser = BrowserSelected();
  if (!browser && !HomeDirectory()) return RefuseWithoutHome();
  std::string program = browser ? "netscape" : "ormakhelp";
  std::string argument = topic;
  if (browser)
    if (auto file = path_get_helppath(topic)) argument = *file;
  // Everything the child needs is made before the fork.
  char *argv[] = {&program[0], &argument[0], nullptr};
  pid_t pid = StartProgram(argv);
  if (pid == kForkFailed) return Refuse("fork failed, cannot start server");
  if (pid == kExecFailed) return Refuse("exec " + program + " failed");
  State().viewer = pid;
  help_control_file_name(pid);
  return 0;
}

int help_control_file_name(pid_t pid) {
  ClientState &state = State();
  state.control_file.clear();
  if (BrowserSelected()) return 0;
  const std::string *home = HomeDirectory();
  if (!home) return RefuseWithoutHome();
  state.control_file = *home + "/.ormakhelp." + std::to_string(pid);
  return 0;
}

int help_send_to_viewer(const char *topic) {
  ClientState &state = State();
  if (state.control_file.empty()) return Refuse("name is not valid");
  if (int error = WriteControlFile(state.control_file, topic ? topic : ""))
    return Refuse("Help cannot be shown: cannot write the help server's control file " +
                  state.control_file + ": " + std::strerror(error));
  kill(state.viewer, SIGUSR1);
  return 0;
}

void help_reset_for_tests() {
  State() = ClientState();
  path_reset_for_tests();
}

pid_t help_viewer_pid() { return State().viewer; }

const std::string &help_control_file() { return State().control_file; }
