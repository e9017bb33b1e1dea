// The program under test followed system call by system call (ptrace), to act at the very
// instant it makes one: whether this process may trace at all, how a started program asks to be
// traced from its exec on, the texts it passes to its calls, and the loop that follows it.
#pragma once

#include <sys/ptrace.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace e2e {

// Whether this process may trace a child of its own.
bool CanTraceChildren();

// In the child before the program replaces it (StartProgram's beforeExec): to be traced from its
// exec on, without core files.
void TracedFromExec();

// The terminated text at address in the memory of the traced process pid (at most 4096 bytes).
std::string TracedText(pid_t pid, uint64_t address);

// Follows the program pid (stopped at its exec, asked for by TracedFromExec) from system call
// to system call, passing its own signals on, and calls at with every entry and exit of a
// system call, the program stopped there. When at answers true the program goes on untraced
// from there (a signal at sent it then arrives before it runs another instruction of its own),
// and so does the answer: false when the program ended first.
bool FollowSystemCalls(pid_t pid, const std::function<bool(const __ptrace_syscall_info &)> &at);

}  // namespace e2e
