// The program under test followed system call by system call (see traced_program.h).
#include "tests/engine_e2e/traced_program.h"

#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace e2e {

// A forked child asks to be traced and exits 0 only when PTRACE_TRACEME succeeded.
bool CanTraceChildren() {
  // The flush comes first so output buffered in this process is not written a second time by the
  // child.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TracedFromExec() {
  const rlimit noCore = {0, 0};
  // With core files off, a traced program killed by a signal leaves no core behind; status 125
  // marks a child that could not ask to be traced.
  setrlimit(RLIMIT_CORE, &noCore);
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
}

std::string TracedText(pid_t pid, uint64_t address) {
  std::string text;
  const size_t kPage = 4096;
  // Reading stops at a NUL, at a failed read or at 4096 bytes, and each read ends at a page
  // boundary; from address 4090 the first read takes 6 bytes.
  while (text.size() < kPage) {
    char piece[kPage];
    const size_t length = kPage - (address + text.size()) % kPage;  // up to the page's end
    iovec local = {piece, length};
    iovec remote = {reinterpret_cast<void *>(address + text.size()), length};
    if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(length)) break;
    const size_t end = std::string(piece, length).find('\0');
    text.append(piece, end == std::string::npos ? length : end);
    if (end != std::string::npos) break;
  }
  return text;
}

bool FollowSystemCalls(pid_t pid, const std::function<bool(const __ptrace_syscall_info &)> &at) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
  // TRACESYSGOOD sets bit 0x80 in system-call stops so they differ from real SIGTRAPs; EXITKILL
  // kills the program if the tracer exits.
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int passOn = 0;
  while (ptrace(PTRACE_SYSCALL, pid, nullptr, passOn) == 0 && waitpid(pid, &status, 0) == pid &&
         WIFSTOPPED(status)) {
    passOn = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {  // a signal for the program, not a system call
      // The signal is handed back on the next PTRACE_SYSCALL, so the program still receives it.
      passOn = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info call = {};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) <= 0) continue;
    if (at(call)) {
      // Detaching with signal 0 lets the program run on untraced.
      ptrace(PTRACE_DETACH, pid, nullptr, 0);
      return true;
    }
  }
  return false;
}

}  // namespace e2e
