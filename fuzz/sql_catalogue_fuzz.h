// What the SQLite catalogue fuzz target and its seed writer share: the input format, a list of
// rows of the catalogue's three tables whose cells may hold any SQLite type.
//   row:  table byte (modulo 3: hierarchy, hd_entries, m_entries), then one cell per column
//   cell: type byte (modulo 5): 0 NULL; 1 integer, 8 bytes little-endian; 2 real, 8 bytes;
//         3 text and 4 blob, a length byte (modulo 64) and that many bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sqlfuzz {

enum Table { HIERARCHY, HD_ENTRIES, M_ENTRIES };
enum CellType { CELL_NULL, CELL_INTEGER, CELL_REAL, CELL_TEXT, CELL_BLOB };

struct Cell {
  CellType type = CELL_NULL;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text or blob
};

struct Row {
  Table table = HIERARCHY;
  std::vector<Cell> cells;
};

// Columns of a table: 6 for hierarchy, 10 for the entry tables.
int ColumnsOf(Table table);
// The table's name in the catalogue.
const char *NameOf(Table table);

// The rows of an input; a row cut short by the end is dropped.
std::vector<Row> Decode(const uint8_t *data, size_t size);
// The input of rows.
std::string Encode(const std::vector<Row> &rows);

Cell Integer(int64_t value);
Cell Text(const std::string &value);

}  // namespace sqlfuzz
