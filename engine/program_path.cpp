// The program's own path (see program_path.h).
#include "engine/program_path.h"

std::string programPath;
