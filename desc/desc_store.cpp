// The keyed store of a parsed description file and the MUBE entry points over it.
#include "desc/desc_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "desc/desc_parse.h"

// The early return keeps an empty value list from creating the key through operator[].
void DescStore::Add(const std::string &key, const std::vector<DescValue> &values) {
  if (values.empty()) return;
  std::vector<Cell> &cells = keys_[key];
  cells.reserve(cells.size() + values.size());
  for (const DescValue &value : values) cells.push_back(Stored(value));
}

// operator[] creates the key when it is new. Repeated adds to one key accumulate cells.
void DescStore::Add(const std::string &key, const DescValue &value) {
  keys_[key].push_back(Stored(value));
}

void DescStore::AddEmpty(const std::string &key, uint32_t empties, DescKind kind) {
  if (empties == 0) return;
  // A run is one cell: bits holds its length and kind holds kRun plus the element kind. For
  // example, 3 empty floats become {3, kRun + DESC_KIND_FLOAT}.
  keys_[key].push_back(Cell{empties, kRun + kind});
}

bool DescStore::AppendCells(const char *key, DescValueNode **list, int64_t limit,
                            int64_t skip) const {
  auto found = keys_.find(key);
  if (found == keys_.end() || found->second.empty()) return false;
  DescValueNode **tail = list;
  while (*tail != nullptr) tail = &(*tail)->next;
  int64_t left = limit < 0 ? INT64_MAX : limit;
  for (const Cell &cell : found->second) {
    // A run counts as its length, and skip is consumed across cells. With cells [run of 3, 7, 8],
    // skip 2 and limit 2, the result is 0 and 7. The return is still true when skip leaves nothing
    // to append.
    int64_t n = IsRun(cell) ? cell.bits : 1;
    const int64_t skipped = std::min(n, skip);
    n -= skipped;
    skip -= skipped;
    const DescCell value = CellValue(cell);
    for (; n > 0 && left > 0; --n, --left) {
      *tail = new DescValueNode{value, KindOf(cell), nullptr};
      tail = &(*tail)->next;
    }
  }
  return true;
}

int64_t DescStore::LeadingEmptyCells(const char *key) const {
  auto found = keys_.find(key);
  // Only the first cell is checked, so a run later in the key is not counted here.
  if (found == keys_.end() || found->second.empty() || !IsRun(found->second.front())) return 0;
  return found->second.front().bits;
}

int64_t DescStore::EmptyCells(const char *key) const {
  auto found = keys_.find(key);
  if (found == keys_.end()) return 0;
  int64_t empty = 0;
  for (const Cell &cell : found->second) {
    if (IsRun(cell)) empty += cell.bits;
  }
  return empty;
}

void DescStore::clear() {
  keys_.clear();
  texts_.clear();
}

DescStore::Cell DescStore::Stored(const DescValue &value) {
  Cell cell{0, value.kind};
  switch (value.kind) {
    case DESC_KIND_STRING:
      // A deque is used because push_back never moves the texts already held, so the c_str
      // pointers handed out stay valid until clear.
      cell.bits = static_cast<uint32_t>(texts_.size());
      texts_.push_back(value.Text());
      break;
    case DESC_KIND_CHAR:
      // The char is read as unsigned, so bits stays within 0 to 255.
      cell.bits = static_cast<unsigned char>(value.number.c);
      break;
    default:
      // Ints and floats keep their 4 raw bytes, so a float comes back bit for bit.
      std::memcpy(&cell.bits, &value.number, sizeof cell.bits);
      break;
  }
  return cell;
}

DescCell DescStore::CellValue(const Cell &cell) const {
  // The zero-initialized cell is the value of an empty int or float run.
  DescCell value{};
  if (IsRun(cell)) {
    // Empty cells: 0, 0.0 (all bits clear) or the empty text.
    if (KindOf(cell) == DESC_KIND_STRING) value.text = "";
    return value;
  }
  switch (cell.kind) {
    case DESC_KIND_STRING:
      value.text = texts_[cell.bits].c_str();
      break;
    case DESC_KIND_CHAR:
      value.c = static_cast<char>(cell.bits);
      break;
    default:
      std::memcpy(&value, &cell.bits, sizeof cell.bits);
      break;
  }
  return value;
}

namespace {

// The leading elements of an array that were given no value.
uint32_t UnfilledCells(const DescNode &node) {
  const int64_t values = static_cast<int64_t>(node.values.size());
  // A count of 5 with 2 values gives 3. A count no larger than the number of values gives 0.
  return node.count > values ? static_cast<uint32_t>(node.count - values) : 0;
}

// The kind of an unfilled element of a leaf: texts for strings, floats for floats, else ints.
DescKind EmptyKind(const DescNode &node) {
  if (node.type == DESC_STRING) return DESC_KIND_STRING;
  return node.type == DESC_FLOAT ? DESC_KIND_FLOAT : DESC_KIND_INT;
}

}  // namespace

void WalkMUBETree(DescStore *store, const DescNode *node, const std::string &prefix) {
  for (; node != nullptr; node = node->next) {
    switch (node->type) {
      case DESC_BLOCK:
        // A block's own name becomes the prefix, so keys start with the root block's name, such as
        // "MUBE.".
        WalkMUBETree(store, node->members, node->name);
        break;
      case DESC_STRUCT:
        WalkMUBETree(store, node->members, prefix + "." + node->name);
        break;
      default: {
        const std::string key = prefix + "." + node->name;
        // No run is added for char leaves. Add stores only the values the leaf holds.
        if (node->type != DESC_CHAR) store->AddEmpty(key, UnfilledCells(*node), EmptyKind(*node));
        store->Add(key, node->values);
        break;
      }
    }
  }
}

DescValueNode *FindNameinMUBE(const DescStore *store, const char *key, DescValueNode **list,
                              int64_t limit, int64_t skip) {
  return store->AppendCells(key, list, limit, skip) ? *list : nullptr;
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
  // The key is built from "v2_", vinst, "." and name. Repeated calls with the same key append
  // further cells instead of replacing.
  store->Add(std::string("v2_") + vinst + "." + name, DescIntValue(value));
  return 1;
}

void DeleteMUBEMap(DescStore *store) { delete store; }

void DumpDescStore(const DescStore &store, const char *title) {
  std::cout << "\n" << title << "\n";
  // ForEach expands each run, so an array's unfilled elements each print their own line.
  store.ForEach([](const std::string &key, DescCell cell, int kind) {
    std::cout << key << " - ";
    switch (kind) {
      case DESC_KIND_FLOAT:
        std::cout << cell.f;
        break;
      case DESC_KIND_INT:
        std::cout << cell.i;
        break;
      case DESC_KIND_STRING:
        std::cout << cell.text;
        break;
      default:
        std::cout << cell.c;
        break;
    }
    std::cout << "\n";
  });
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
  // The file is closed whether or not the parse succeeded. A close failure is only reported.
  if (std::fclose(file) != 0) std::perror("ParseMUBE: ERROR - closing MUBE");
  if (status == DESC_PARSE_FAILED) return DESC_MUBE_NOT_PARSED;
  if (status != DESC_PARSE_OK) return status;
  DescStore *store = new DescStore;
  // Stored copies each text into the store's own texts, so deleting the tree right after leaves
  // the store whole.
  WalkMUBETree(store, tree, "");
  DeleteMUBE(tree);
  *out = store;
  return DESC_PARSE_OK;
}
