// Shared by the stand-in programs: the call log that tests read back, and the failure switch.
#pragma once

#include <string>
#include <vector>

// Appends one record of argc/argv to the file named by the environment variable STANDIN_LOG
// (nothing when it is unset): the program's base name and every argument, separated by tabs,
// ended by a newline. Inside a field a backslash, tab and newline are written as \\, \t, \n,
// so every argument reads back exactly as it was passed.
void LogInvocation(int argc, char **argv);

// Appends one record of the given fields to the STANDIN_LOG file, written as LogInvocation
// writes its fields (nothing when STANDIN_LOG is unset).
void LogRecord(const std::vector<std::string> &fields);

// Splits one record written by LogInvocation back into its fields (program name first).
std::vector<std::string> ParseLogRecord(const std::string &line);

// True when server is one of the comma-separated names in the environment variable var, or
// when that variable is "*".
bool ServerIsListed(const char *var, const std::string &server);
