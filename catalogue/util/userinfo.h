// Temporary directory, home directory and user name look-ups.
#pragma once

// The value of TEMP when set, else "/tmp", copied into a buffer of this function that the
// next call overwrites.
char *GetTempDirectory();
// The value of HOME when set; else the home directory of the real user's password entry;
// null when there is none. Not a copy: do not free or keep it.
char *GetHomeDirectory();
// The value of USER when set; else the login name of the effective user's password entry;
// else "unknown"; copied into a buffer of this function that the next call overwrites.
char *GetUserName();
