// The calls the ZOLK reader makes into the MUBE description reader (desc/mube). Once that
// library exists, this header includes its interface instead and mube_link.cpp goes away.
#ifndef ZOLK_READER_MUBE_LINK_H
#define ZOLK_READER_MUBE_LINK_H

// Frees every open MUBE description; called at the end of every conversion.
void CloseMUBE();

#endif
