// Small types shared by the ORMAK product family.
#pragma once

// Boolean of the product family: 1 true, 0 false.
typedef int ORMAK_BOOL;
#define ORMAK_TRUE 1
#define ORMAK_FALSE 0

// Destructor record of an allocation block. The first element of a block of records
// (hierarchy nodes, configuration items) points to it, so that a holder of untyped user data
// can free the block without knowing its type: it calls destroy with the block's first element.
struct BlockInfo {
  int count;                     // number of elements in the block
  void (*destroy)(void *first);  // frees the whole block, given its first element
};
