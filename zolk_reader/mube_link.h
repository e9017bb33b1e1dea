// The calls the ZOLK reader makes into the MUBE description reader: ReadMUBE for every
// description value and CloseMUBE at the end of a conversion.
#ifndef ZOLK_READER_MUBE_LINK_H
#define ZOLK_READER_MUBE_LINK_H

#include "desc/mube/mube.h"

#endif
