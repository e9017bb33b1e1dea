// Running another program without a shell: its arguments go to it as they are, never as
// command text.
#pragma once

#include <string>
#include <vector>

// Runs the program arguments[0] (looked up on PATH when it holds no '/') with the arguments,
// writes input to its standard input (which is then closed; with no input it reads an empty
// stream), and waits for it. Standard output and standard error are flushed first, so that what
// the program writes follows what this process wrote. Answers its exit status, or -1 when it
// could not be started or ended by a signal. A termination signal that ends this process
// meanwhile asks the program to end (SIGTERM) and waits for it (killing it after 10 s), so that
// it does not outlive this process.
int Z2P_run_program(const std::vector<std::string> &arguments, const std::string &input = "");
