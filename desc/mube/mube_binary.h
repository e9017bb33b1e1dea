// Binary ("V2.1") MUBE descriptions: loading a whole file into memory and answering field
// queries from it by offset arithmetic.
//
// File layout (4-byte integers in the reading machine's byte order):
//   version (8 bytes, "V2.1" then 4 bytes not examined)
//   S1, offset table (S1 bytes: one data-block offset per field 0, 1, ...; at most 72)
//   NT, S2, table block (S2 bytes: 15 offsets per table for fields 52..66, then one more)
//   NC, S3, constant block (S3 bytes: 5 offsets per constant for fields 67..71, then one more)
//   S4, data block (S4 bytes: the values of every field)
// A field runs from its offset to the next offset of its table.
#pragma once

#include <cstdint>
#include <vector>

// Offsets in the header offset table: one per field 0..71.
enum { MUBE_BINARY_HEADER_OFFSETS = 72 };
// Offsets per table (fields 52..66) and per constant (fields 67..71).
enum { MUBE_BINARY_TABLE_OFFSETS = 15, MUBE_BINARY_CONST_OFFSETS = 5 };

// The in-memory image of a binary description.
struct OldMubeStruct {
  char version[9] = {};              // the file's first 8 bytes, NUL-terminated
  std::vector<char> data;            // the data block, followed by one NUL byte
  int32_t data_size = 0;             // S4: bytes of the data block (without the NUL)
  int32_t loaded_size = 0;           // bytes accounted while loading
  std::vector<int32_t> offsets;      // header offsets as read (at most 72)
  std::vector<int32_t> table_block;  // table offsets as read
  std::vector<int32_t> const_block;  // constant offsets as read
  int32_t n_tables = 0;              // NT
  int32_t n_constants = 0;           // NC
  bool loaded = false;               // every block was read and checked
};

// Makes an empty image in *out: 1, or MUBE_NO_IMAGE_MEMORY (-801) with *out null.
int create_mube_structure(OldMubeStruct **out);

// Empties an image (its blocks are freed; the record itself stays for the caller to delete).
void free_mube_structure(OldMubeStruct *image);

// Loads the binary description at path into image. Every size and offset is checked against
// the file and the data block before it is used. Answers 1; MUBE_CANNOT_READ (-809) when the
// file cannot be opened, ends before a block it announces, or holds a size or offset out of
// range (S1 above 288 or not whole offsets, a negative count or size, a block too small for its
// count, an offset outside the data block); MUBE_BAD_VERSION (-802); MUBE_NO_TABLE_MEMORY,
// MUBE_NO_CONST_MEMORY or MUBE_NO_IMAGE_MEMORY when a block cannot be allocated. On failure
// the image is left empty and answers no field.
short ParseOldMUBE(OldMubeStruct *image, const char *path);

// Answers one field of a loaded binary description into out (see the field table of the
// binary format). from_disk set: "read_zox_disk no longer supported!!!" on standard error and
// MUBE_FROM_DISK (-810). Fields 73..76 and codes outside 0..128 have no place in the format:
// MUBE_NOT_FOUND (-811), as do the source names the format lacks (84..88, 100..104, 120..124).
// An image that is not loaded answers MUBE_EMPTY_FIELD (-806) for every field it would read.
int ReadOldMUBE(OldMubeStruct *image, int from_disk, void *out, int field, short index, int start,
                short count);

// Copies fields 0..71 out of the data block. Window: start elements into the field; count
// below 1 means the rest of the field (MUBE_EMPTY_FIELD when nothing is there), one element
// for the fields that hold one (every field but the lists 4, 6, 31, 34, 43..51, 60..66, 70,
// 71), else count elements, which must fit the field (MUBE_TOO_LONG otherwise; also for a
// negative start or a start beyond the field). Tables and constants are chosen by index
// (MUBE_BAD_TABLE / MUBE_BAD_CONSTANT outside them). Text fields (0..4, 30, 32..34 with
// 80-character texts, 36..40 with 21-character ones, and the values of a table whose type is
// 1, 21 characters) write one const char* per text; for text header fields index counts whole
// texts too, and a count of n writes n pointers.
int read_zox_memory(OldMubeStruct *image, void *out, int field, short index, int start,
                    short count);
