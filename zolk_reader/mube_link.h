// The calls the ZOLK reader makes into the MUBE description reader: ReadMUBE for every
// description value and CloseMUBE at the end of a conversion.
#pragma once

#include "desc/mube/mube.h"
