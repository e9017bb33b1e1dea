// Time_Block: a time span's begin and end.
#include "engine/time_block.h"

void Time_Block::initialize() {
  byear_ = bday_ = eyear_ = eday_ = -1;
  bsec_ = bnano_ = esec_ = enano_ = -1;
}
