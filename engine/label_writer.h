// The PDS3 label <base>.LBL of a product: keyword lines describing the product, the job's NOTE
// and DESCRIPTION texts, the pointer to the table and one SPREADSHEET object with a FIELD object
// per column. A double quote inside a quoted value (a label value, a NOTE or DESCRIPTION line)
// is written as "'", so the value stays whole. Every line ends with CR LF; keyword lines of 78
// characters or more (with their CR LF) are broken so that no line is longer than 77 characters,
// but for a single word longer than that, which stands alone on its line.
#pragma once

#include <ctime>
#include <string>

class Time_Block;
class ZOLKtoPDSdata;

// Writes the label of the product whose table is the job's output base name (with ".CSV"),
// after passes passes, the product's stop being the end of the sample span: the label file is
// the table's path with ".CSV" replaced by ".LBL", created as the product's label (written
// under a temporary name until Z2P_close_PDS_format_file publishes the product; failure:
// Z2P_LABEL_OPEN_FAILED; also when it cannot be written or closed). The quality column (bit 0 of
// the KEBO data type mask, as the rows were made: Z2P_quality_column) gives FIELDS 8 and ROW_BYTES
// 14n + 181, else 7 and 14n + 167, with n the values of the first record; FILE_RECORDS and ROWS are
// Z2P_ZOLK_count_data_rows. flag is not used. A failing KEBO or MUBE query ends the conversion with
// its status.
void Z2P_create_PDS_label_file(ZOLKtoPDSdata *job, Time_Block *samples, int passes, int flag);

// Appends the NOTE keyword and the job's note text to label: "NOTE" padded to 29, "= " and the
// opening quote; then each non-empty line of the text as CR LF, four blanks and the line (the
// last with the closing quote appended; lines of 78 characters or more with their leading CR LF
// broken with flag 1), its first "$FILE_NAME" replaced by the output base name and its first
// "$START_TIME" and "$STOP_TIME" by the product's start and stop ("yyyy-ddd hh:mm:ss.mmm");
// then CR LF. A text without lines gives an empty quoted value.
void Z2P_PDS_label_note(ZOLKtoPDSdata *job, std::string *label, Time_Block *samples);
// The same for the DESCRIPTION keyword and the job's description ("$FILE_NAME" stays).
void Z2P_PDS_label_description(ZOLKtoPDSdata *job, std::string *label, Time_Block *samples);

// Appends text (length characters) to label as lines of at most 77 characters: with flag 0 a
// keyword line (it ends with its own CR LF) is split behind "= " and the opening quote (behind
// "= " alone when a "(" follows), the value going on a line of its own after 8 blanks; with flag
// 1 a text line (beginning with its CR LF and 4 blanks) is taken whole. Then, while the rest is
// longer than 77 characters, it is broken at the last blank within its first 78 characters and
// continued after 8 (flag 0) or 4 (flag 1) blanks; a word longer than a line stands alone on its
// line. The last piece is appended as it is.
void Z2P_PDS_label_string_breakup(ZOLKtoPDSdata *job, std::string *label, const char *text,
                                  int length, int flag);

// Appends the SPREADSHEET object with its FIELD objects: rows rows, VALUES bytes valueBytes and
// ROW_BYTES rowBytes; the quality field (with the source's MUBE quality names over the job's
// range) when the source has a quality column.
void Z2P_ZOLK_data_to_PDS_label_file(ZOLKtoPDSdata *job, std::string *label, long rows,
                                     long valueBytes, long rowBytes);

// The current time in UTC: stored in *now, answered as asctime's text without its newline.
std::string Z2P_generate_time_stamp(std::tm *now);
