// Parse tree of a KEBO or text-format MUBE file: one DescNode per declaration, levels linked
// by next/prev, blocks and structs holding their first member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desc/desc_value.h"

// What a node declares (the keyword of its declaration).
enum DescNodeType { DESC_BLOCK, DESC_STRUCT, DESC_CHAR, DESC_INT, DESC_FLOAT, DESC_STRING };

struct DescNode {
  std::string name;   // declared name; the root block's name
  int32_t count = 1;  // elements: 1 for a scalar, the declared size of an array
  DescNodeType type = DESC_INT;
  int32_t element_size = 0;       // char 1, int 4, float 4, string 0 (a string scalar: its length)
  DescNode *next = nullptr;       // next declaration of the level
  DescNode *prev = nullptr;       // previous declaration of the level
  DescNode *parent = nullptr;     // enclosing block or struct
  DescNode *members = nullptr;    // blocks and structs: the first member
  std::vector<DescValue> values;  // leaves: one cell per element; char arrays keep none
};

// The first declaration of the level of node (follows the prev links); null for null.
DescNode *get_list_head(DescNode *node);
DescNode *mube_get_list_head(DescNode *node);

// Free a whole level starting at node, recursing into blocks and structs.
void free_list(DescNode *node);
void FreeMUBEStruct(DescNode *node);

// Free a whole tree of a KEBO / MUBE file when root is not null; always 1.
int DeleteKebo(DescNode *root);
int DeleteMUBE(DescNode *root);
