// Diagnostic printers for KEBO descriptions: a parse tree written back in the KEBO file syntax,
// single values and value lists of the keyed store, and the operator character of a
// table-operation code.
#pragma once

#include <cstdio>

#include "desc/desc_tree.h"
#include "desc/desc_value.h"

// Indentation text of PrintStruct: 26 blanks (levels 0 to 6 at 4 blanks per level).
extern const char kKeboIndentBlanks[];

// print_struct(out, tree, 0, kKeboIndentBlanks): writes a whole parse tree, root block first.
// Answers what print_struct answers.
int PrintStruct(FILE *out, const DescNode *tree);

// Writes the level that starts at node, and recursively the members of its blocks and
// structs, in KEBO syntax; a level at depth d is indented by 4 x d characters: the last
// 4 x d characters of blanks, preceded by further blanks when blanks is shorter. The text is
// written as a file starts (no "int"/"float" keyword seen yet), so a whole tree parses again
// as a KEBO file and gives the same cells: blocks as "kebo <name> {" ... "}", structs as
// "struct <name> {" ... "};", scalars as "<type> <name> = <value>;" and arrays as
// "<type> <name>[<count>] = {<values>}" with every value, except that a list too long for the
// parser's stack leaves out its leading unset cells (the parser sets them again).
// Floats print as "%12.7e" when that reads back the same float, else with 9 significant
// digits; an infinity or NaN as a quoted text the reader converts ("inf", "nan"). Texts are
// quoted with double quotes, or single ones when they hold a double quote. A char below 91
// prints quoted and one from 91 up as its code, except where that form would not read back (a
// quote character, a line end, NUL, or a code before any number keyword). A declaration with
// no such form (a text holding both quote characters, a line end or NUL; a float array;
// another array while numbers are not typed as int, with cells that do not match its count,
// or too long for the parser; a line-end char before any number keyword; a signalling NaN) is
// written as a one-line comment naming it and reported on standard error. Write errors are
// ignored. Answers the number of declarations written as comments: 0 when the whole output
// reads back.
int print_struct(FILE *out, const DescNode *node, int depth, const char *blanks);

// Writes one value on standard output: "Char: %c", "Int: %d", "Float: %f" (more digits when
// "%f" would not read back the same float), "String: %s", each with a newline, by kind
// (DescKind); other kinds write nothing.
void PrintValue(int kind, DescCell value);

// PrintValue for every node of list, in order, with the node's kind.
void TraverseKeboVals(const DescValueNode *list);

// The operator character of a table-operation code of the unit conversion: 0 '=', 1 '+',
// 2 '-', 3 '*', 4 '/', any other code '?'.
char BackTblOpsMap(int op);
