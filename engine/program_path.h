// The program's own path, as argv[0] gave it: main sets it once, before it chooses the mode;
// a continued conversion starts the program again through it.
#pragma once

#include <string>

extern std::string programPath;
