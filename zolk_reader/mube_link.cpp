// Link point for the MUBE description reader. Until its library is linked in, this weak
// default stands in for CloseMUBE: without that library no description can be open, so there
// is nothing to close. The MUBE reader's own definition replaces it.
#include "zolk_reader/mube_link.h"

__attribute__((weak)) void CloseMUBE() {}
