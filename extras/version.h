// The program's revision and the "-version" command-line option.
#pragma once

// The revision of this program ("1.2"): the first blank-delimited word after the unit's name
// in the program's version ident. The word is cut out of the ident in place on the first call,
// so every call answers the same text.
const char *ProgRev();

// Looks at every argument from argv[0] on, in order; at the first one that equals "-version"
// writes ProgRev() and a newline on standard output and ends the process with exit status 0.
// Otherwise returns with nothing done (null arguments are skipped).
void CheckVersionArg(int argc, char **argv);
