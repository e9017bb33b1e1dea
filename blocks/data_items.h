// Data items: the value-and-text cells every data-source block is made of, and the keyword
// lines in which a block saves and restores them ("   KEYWORD text value").
#pragma once

#include <cstdint>
#include <cstdio>

#include "catalogue/util/parsefields.h"

// Longest text an item holds; longer texts are cut when restored.
enum { DATA_TEXT_MAX = 103 };

// One item of a block. An item is unset when its value is -1 and its text empty.
struct Data {
  int32_t value;
  char text[DATA_TEXT_MAX + 1];
};

// The text an empty item text is saved as.
extern const char kDataNoString[];  // "nostring"
// The keyword of a field-table row that ends the part of the table a block saves.
extern const char kFieldTableContinue[];  // "CONTINUE"

// Field tables of the blocks are FieldRow arrays (parsefields.h) whose rows hold a keyword,
// the item's index in the block and DataRestore; a "CONTINUE" row ends the saved part and a
// row with a null keyword ends the table.

// Makes n items unset: value -1, empty text.
void DataArrayInit(Data *items, int n);

// Copies text into the item's text, cut to DATA_TEXT_MAX characters.
void DataSetText(Data *item, const char *text);

// Writes the item line of every table row up to "CONTINUE" or the end of the table (DataSave
// with each row's keyword and item).
void DataArraySave(const Data *items, const FieldRow *table, FILE *stream, int indent);

// Writes a whole block: the header line at indent blanks, the item lines of table at
// indent + 3 (DataArraySave) and the "END" line at indent.
void DataBlockSave(const char *header, const Data *items, const FieldRow *table, FILE *stream,
                   int indent);

// Writes one item line: indent blanks, the keyword, a blank, the text (a trailing newline
// left out; an empty text as "nostring"), a blank and the value. An unset item writes nothing.
void DataSave(const Data *item, FILE *stream, int indent, const char *keyword);

// The restore function of the field tables, called by ParseFields with the rest of a line
// behind its keyword: the number that ends the rest becomes the value of items[index], what
// precedes it the text ("nostring" reads as the empty text), cut to DATA_TEXT_MAX characters
// without trailing blanks. A rest without a number leaves the item unchanged. Answers null.
const char *DataRestore(FILE *stream, char *rest, void *items, int index);

// A block item line's rest as DataRestore takes it apart.
struct DataLine {
  bool hasNumber;  // the rest ends in a number: text and value are set
  char text[DATA_TEXT_MAX + 1];
  long value;
  const char *problem;  // null when the rest restores as written; else why it does not
};

// Takes apart the rest of a block item line (the text behind its keyword) as DataRestore
// does, and says when that would not read it as written: no whole number at its end, a
// number a 32-bit value cannot hold, a ':' or tab (the block reader takes them for blanks), or
// an unset item (-1 and the empty text: DataSave leaves such items out).
DataLine DataParseRest(const char *rest);

// Why a text would not come back from DataSave and DataRestore as it is (it holds ':', a tab
// or a line break before its end, or begins or ends with a blank); null when it would.
const char *DataTextProblem(const char *text);

// Checks one restored item of a block before it is used: the item's index in the block, its
// text and value. Answers null, or why the item is not acceptable.
typedef const char *(*DataItemCheck)(int index, const char *text, long value);
