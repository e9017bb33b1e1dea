// The keyed store of one parsed description file: an ordered multimap from a dotted key
// (block, struct and member names joined by points) to typed cells, the flattening of a parse
// tree into it, look-ups that return value lists, and the MUBE entry points over a store.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "desc/desc_tree.h"
#include "desc/desc_value.h"

// The keyed store: keys compare byte-wise, and the cells of one key are held together in the
// order they were added (array elements in file order). A cell is 8 bytes: its value bits and
// its kind; a string cell's bits index the store's own texts, which stay in place until the
// store is cleared. The unfilled leading elements of an array are held as one run of empty
// cells (0, 0.0 or ""), so a declared size costs nothing beyond the values written.
class DescStore {
 public:
  // Adds the cells of values (one cell) under key, after the cells the key holds already.
  void Add(const std::string &key, const std::vector<DescValue> &values);
  void Add(const std::string &key, const DescValue &value);
  // Adds a run of `empties` empty cells of kind (int, float or string) under key, after the
  // cells the key holds already; nothing for a count of 0.
  void AddEmpty(const std::string &key, uint32_t empties, DescKind kind);

  // Appends one node per cell of key, in stored order, to the list *list, leaving out the first
  // skip cells: at most limit nodes when limit is 0 or more, all of them when it is negative.
  // False (list unchanged) when the key holds no cell.
  bool AppendCells(const char *key, DescValueNode **list, int64_t limit = -1,
                   int64_t skip = 0) const;

  // The number of empty cells the key's cells begin with (an array's unfilled leading
  // elements); 0 for an absent key.
  int64_t LeadingEmptyCells(const char *key) const;
  // The number of empty cells the key holds in all (more than the leading ones only when the
  // key was declared more than once); 0 for an absent key.
  int64_t EmptyCells(const char *key) const;

  // Calls visit(key, cell, kind, repeat) for every cell, keys in order, cells in stored order;
  // a run of empty cells is one call with its length as repeat, every other cell has repeat 1.
  template <typename Visit>
  void ForEachRun(Visit visit) const {
    for (const auto &[key, cells] : keys_) {
      for (const Cell &cell : cells) {
        visit(key, CellValue(cell), KindOf(cell), IsRun(cell) ? cell.bits : 1u);
      }
    }
  }

  // Calls visit(key, cell, kind) for every cell: keys in order, cells in stored order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    ForEachRun([&visit](const std::string &key, DescCell value, int kind, uint32_t repeat) {
      for (uint32_t i = 0; i < repeat; ++i) visit(key, value, kind);
    });
  }

  // True when the store holds no key.
  bool empty() const { return keys_.empty(); }

  // Forgets every key and text.
  void clear();

 private:
  struct Cell {
    uint32_t bits;  // a run: its length
    int32_t kind;   // a run: kRun plus the kind of its cells
  };
  static constexpr int32_t kRun = 16;

  static bool IsRun(const Cell &cell) { return cell.kind >= kRun; }
  static int KindOf(const Cell &cell) { return IsRun(cell) ? cell.kind - kRun : cell.kind; }

  Cell Stored(const DescValue &value);
  DescCell CellValue(const Cell &cell) const;

  std::map<std::string, std::vector<Cell>, std::less<>> keys_;
  std::deque<std::string> texts_;
};

// Flattens the level starting at node into store: a block's members are keyed under the
// block's name (prefix unused), a struct adds "." and its name to prefix, a leaf inserts its
// cells under prefix + "." + name: an array's unfilled leading elements as a run of empty
// cells, then its values. Char arrays insert nothing.
void WalkMUBETree(DescStore *store, const DescNode *node, const std::string &prefix);

// Appends one node per cell stored under exactly key, in stored order, to *list (leaving out the
// first skip cells, and at most limit nodes when limit is 0 or more). Answers the list head, or
// null (list unchanged) when the key is absent; a struct's name is absent.
DescValueNode *FindNameinMUBE(const DescStore *store, const char *key, DescValueNode **list,
                              int64_t limit = -1, int64_t skip = 0);

// Appends a node holding a copy of value (texts are shared, not copied) to *list; answers it.
DescValueNode *AddMUBEVal(DescValueNode **list, int kind, DescCell value);

// Frees the nodes of *list (never the texts they point to) and sets *list to null.
void FreeMUBEVals(DescValueNode **list);

// Inserts an int cell under "v2_" + vinst + "." + name; answers 1.
int AddMUBEKey(DescStore *store, const char *vinst, const char *name, int value);

// Empties and deletes a store made by ParseMUBE (null is allowed).
void DeleteMUBEMap(DescStore *store);

// Writes an empty line, title (e.g. "MUBE:") and one "key - value" line per cell, in key
// order, on standard output.
void DumpDescStore(const DescStore &store, const char *title);
void DumpMUBE(const DescStore *store);

// Parses the text-format MUBE file at path into a new store in *out (keys begin "MUBE.").
// Answers DESC_PARSE_OK (1); DESC_OPEN_FAILED (-1) after "ParseMUBE: ERROR - opening MUBE"
// with the system's error text on standard error; DESC_MUBE_NOT_PARSED when the file does not
// parse (reported on standard output with file and line; DescLastParseFailure(MUBE) keeps
// them). *out is null on failure.
int ParseMUBE(DescStore **out, const char *path);

// ParseMUBE's status for a file that does not parse: a status of the MUBE reader's own
// (MUBE_NOT_PARSED), apart from every code the ZOLK reader reports in its own words.
constexpr int DESC_MUBE_NOT_PARSED = -812;
