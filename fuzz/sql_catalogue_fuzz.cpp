// The input format of the SQLite catalogue fuzz target.
#include "fuzz/sql_catalogue_fuzz.h"

#include <cstring>

namespace sqlfuzz {

namespace {

// Reads bytes from the front of an input.
struct Reader {
  // The bytes not yet read and how many of them remain; each successful read moves the front
  // forward and shrinks the count.
  const uint8_t *at;
  size_t left;

  // Fails without consuming anything when fewer than count bytes remain, so a cell cut short by
  // the end leaves the reader where it was and Decode drops the whole row.
  bool Take(void *out, size_t count) {
    if (left < count) return false;
    std::memcpy(out, at, count);
    at += count;
    left -= count;
    return true;
  }
  bool Byte(uint8_t *out) { return Take(out, 1); }
};

bool DecodeCell(Reader *reader, Cell *cell) {
  uint8_t type = 0;
  if (!reader->Byte(&type)) return false;
  // Any byte maps to a cell type, for example 7 becomes CELL_REAL.
  cell->type = static_cast<CellType>(type % 5);
  switch (cell->type) {
    case CELL_INTEGER:
      // The integer is copied byte for byte in the machine's own order, the same order Encode
      // appends.
      return reader->Take(&cell->integer, sizeof cell->integer);
    case CELL_REAL:
      return reader->Take(&cell->real, sizeof cell->real);
    case CELL_TEXT:
    case CELL_BLOB: {
      uint8_t length = 0;
      if (!reader->Byte(&length)) return false;
      // The length byte is taken modulo 64, so 200 asks for 8 bytes of text or blob.
      cell->bytes.resize(length % 64);
      return reader->Take(cell->bytes.data(), cell->bytes.size());
    }
    // Only CELL_NULL reaches this branch, and it consumes nothing past its type byte.
    default:
      return true;
  }
}

}  // namespace

int ColumnsOf(Table table) { return table == HIERARCHY ? 6 : 10; }

const char *NameOf(Table table) {
  static const char *const kNames[] = {"hierarchy", "hd_entries", "m_entries"};
  // The table must be 0 to 2; Decode keeps it in range with its modulo.
  return kNames[table];
}

std::vector<Row> Decode(const uint8_t *data, size_t size) {
  Reader reader{data, size};
  std::vector<Row> rows;
  uint8_t table = 0;
  while (reader.Byte(&table)) {
    Row row;
    row.table = static_cast<Table>(table % 3);
    // The cell count comes from the table alone, so a hierarchy row always has 6 cells and an
    // entry row 10.
    row.cells.resize(static_cast<size_t>(ColumnsOf(row.table)));
    for (Cell &cell : row.cells) {
      // Rows completed before the cut are kept.
      if (!DecodeCell(&reader, &cell)) return rows;
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Encode(const std::vector<Row> &rows) {
  std::string input;
  for (const Row &row : rows) {
    input += static_cast<char>(row.table);
    for (const Cell &cell : row.cells) {
      input += static_cast<char>(cell.type);
      if (cell.type == CELL_INTEGER) {
        input.append(reinterpret_cast<const char *>(&cell.integer), sizeof cell.integer);
      } else if (cell.type == CELL_REAL) {
        input.append(reinterpret_cast<const char *>(&cell.real), sizeof cell.real);
      } else if (cell.type == CELL_TEXT || cell.type == CELL_BLOB) {
        // Decode takes this byte modulo 64, so only texts and blobs shorter than 64 bytes read
        // back unchanged.
        input += static_cast<char>(cell.bytes.size());
        input += cell.bytes;
      }
    }
  }
  return input;
}

Cell Integer(int64_t value) {
  Cell cell;
  cell.type = CELL_INTEGER;
  cell.integer = value;
  return cell;
}

Cell Text(const std::string &value) {
  Cell cell;
  cell.type = CELL_TEXT;
  cell.bytes = value;
  return cell;
}

}  // namespace sqlfuzz
