// The keyed store of a parsed description file and the MUBE entry points over it.
#include "desc/desc_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "desc/desc_parse.h"

void WalkMUBETree(DescStore *store, const DescNode *node, const std::string &prefix) {
  for (; node != nullptr; node = node->next) {
    switch (node->type) {
      case DESC_BLOCK:
        WalkMUBETree(store, node->members, node->name);
        break;
      case DESC_STRUCT:
        WalkMUBETree(store, node->members, prefix + "." + node->name);
        break;
      default: {
        std::string key = prefix + "." + node->name;
        for (const DescValue &value : node->values) store->emplace(key, value);
        break;
      }
    }
  }
}

DescValueNode *FindNameinMUBE(const DescStore *store, const char *key, DescValueNode **list) {
  auto range = store->equal_range(key);
  if (range.first == range.second) return nullptr;
  DescValueNode **tail = list;
  while (*tail != nullptr) tail = &(*tail)->next;
  for (auto it = range.first; it != range.second; ++it) {
    *tail = new DescValueNode{it->second.Cell(), it->second.kind, nullptr};
    tail = &(*tail)->next;
  }
  return *list;
}

DescValueNode *AddMUBEVal(DescValueNode **list, int kind, DescCell value) {
  DescValueNode **tail = list;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = new DescValueNode{value, kind, nullptr};
  return *tail;
}

void FreeMUBEVals(DescValueNode **list) {
  while (*list != nullptr) {
    DescValueNode *next = (*list)->next;
    delete *list;
    *list = next;
  }
}

int AddMUBEKey(DescStore *store, const char *vinst, const char *name, int value) {
  store->emplace(std::string("v2_") + vinst + "." + name, DescIntValue(value));
  return 1;
}

void DeleteMUBEMap(DescStore *store) { delete store; }

void DumpDescStore(const DescStore &store, const char *title) {
  std::cout << "\n" << title << "\n";
  for (const auto &[key, value] : store) {
    std::cout << key << " - ";
    switch (value.kind) {
      case DESC_KIND_FLOAT:
        std::cout << value.number.f;
        break;
      case DESC_KIND_INT:
        std::cout << value.number.i;
        break;
      case DESC_KIND_STRING:
        std::cout << value.text;
        break;
      default:
        std::cout << value.number.c;
        break;
    }
    std::cout << "\n";
  }
  std::cout.flush();
}

void DumpMUBE(const DescStore *store) { DumpDescStore(*store, "MUBE:"); }

int ParseMUBE(DescStore **out, const char *path) {
  *out = nullptr;
  FILE *file = std::fopen(path, "r");
  if (file == nullptr) {
    std::perror("ParseMUBE: ERROR - opening MUBE");
    return DESC_OPEN_FAILED;
  }
  DescNode *tree = nullptr;
  int status = DescParseStream(DESC_LANGUAGE_MUBE, file, path, &tree);
  if (std::fclose(file) != 0) std::perror("ParseMUBE: ERROR - closing MUBE");
  if (status != DESC_PARSE_OK) return status;
  DescStore *store = new DescStore;
  WalkMUBETree(store, tree, "");
  DeleteMUBE(tree);
  *out = store;
  return DESC_PARSE_OK;
}
